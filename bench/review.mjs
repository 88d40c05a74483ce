// The simulated reviewer of bench/review.
//
// The reviewer knows the right category of every labelled surface (labels.csv)
// and walks the contact sheet's cards. At each card they see its proposal and
// either accept it or correct it; a correction is one decision that a
// better workbench would have spared them. Surfaces without a label (solid
// colours) are left out: nobody can say what they should be.
//   - heuristic alone: one card per surface, the heuristic's category;
//   - groups: one card per group of identical pictures, decided for all its
//     members at once (a member whose label differs is one more correction);
//   - groups and learning: the cards in the sheet's order "Most likely wrong
//     first" as the sheet makes it when the order is chosen (and, beside it,
//     made again after every decision); the proposal is the card's learned
//     suggestion when it has one, else its final category, and every decision
//     feeds the learning at once.
// Then the learned suggestions' accuracy with 10 %, 20 % and 50 % of the
// labelled surfaces decided at random (the mean of several draws).
//
// usage: node bench/review.mjs SURFACES.jsonl LABELS.csv [draws]
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const [jsonlPath, labelsPath, drawsText = '20'] = process.argv.slice(2);
const draws = Number(drawsText);

const context = vm.createContext({});
const script = new URL('../apps/tarnvale/page/contact_sheet_learning.js', import.meta.url);
vm.runInContext(readFileSync(script, 'utf8'), context, { filename: script.pathname });
const { LiveLearning, reviewOrder } = context.contactSheet.learning;
// The library's constants, as the page data carries them.
const constants = { distance_scale: 0.5, prior: 0.5, minimum_confidence: 0.4, table_confidence: 0.8 };

const rows = readFileSync(jsonlPath, 'utf8').split('\n').filter(Boolean).map(line => JSON.parse(line));
const labels = new Map();
for (const line of readFileSync(labelsPath, 'utf8').split('\n').slice(1)) {
  const [did, category] = line.split(',');
  if (did && category) labels.set(did, category);
}
const decoded = rows.filter(row => row.group !== null);
const labelled = decoded.filter(row => labels.has(row.did));
const label = did => labels.get(did);

function groupsOf(surfaces) {
  const groups = new Map();
  for (const row of surfaces) {
    if (!groups.has(row.group)) groups.set(row.group, []);
    groups.get(row.group).push(row);
  }
  return groups;
}

// A group decided as its first member's label; members labelled otherwise
// are each one more decision, made apart.
function groupCorrections(members, proposal) {
  let corrections = proposal === label(members[0].did) ? 0 : 1;
  for (const member of members.slice(1)) corrections += label(member.did) === label(members[0].did) ? 0 : 1;
  return corrections;
}

function heuristicAlone() {
  return labelled.filter(row => row.category !== label(row.did)).length;
}

function withGroups() {
  let corrections = 0;
  for (const members of groupsOf(labelled).values()) corrections += groupCorrections(members, members[0].category);
  return corrections;
}

// The group cards as the order sees them, with what each has learned so far.
function groupCards(groups, undecided, live) {
  return [...undecided].map(group => {
    const row = groups.get(group)[0];
    return { did: row.did, category: row.category, suggested: row.suggested, final: row.category, decided: false,
             learned: live.learnedOf(row.did), similar: row.similar, refs: row.refs };
  });
}

// The walk in the order "Most likely wrong first": as the sheet makes it when
// the order is chosen (once, at the start), or made again after every
// decision (as choosing the order again would).
function withLearning(reorderEachTime) {
  const live = new LiveLearning(decoded.map(({ did, group, similar }) => ({ did, group, similar })), new Map(), constants);
  const groups = groupsOf(labelled);
  const groupOf = new Map(labelled.map(row => [row.did, row.group]));
  const undecided = new Set(groups.keys());
  let walk = reviewOrder(groupCards(groups, undecided, live), constants).map(card => card.did);
  let corrections = 0;
  while (undecided.size > 0) {
    if (reorderEachTime) walk = reviewOrder(groupCards(groups, undecided, live), constants).map(card => card.did);
    const next = walk.find(did => undecided.has(groupOf.get(did)));
    const members = groups.get(groupOf.get(next));
    const learned = live.learnedOf(next);
    corrections += groupCorrections(members, learned ? learned.category : members[0].category);
    live.decide(members.map(row => [row.did, label(row.did)]));
    undecided.delete(members[0].group);
  }
  return corrections;
}

// A repeatable shuffle, so that the figures are the same on every run.
function shuffled(items, seed) {
  const out = [...items];
  let state = seed;
  for (let i = out.length - 1; i > 0; --i) {
    state = (state * 1103515245 + 12345) % 2147483648;
    const j = state % (i + 1);
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}

function learnedAccuracy(share) {
  let right = 0, suggested = 0, undecidedCount = 0;
  for (let draw = 0; draw < draws; ++draw) {
    const order = shuffled(labelled, draw + 1);
    const decidedCount = Math.round(share * order.length);
    const decided = new Map(order.slice(0, decidedCount).map(row => [row.did, label(row.did)]));
    const live = new LiveLearning(decoded.map(({ did, group, similar }) => ({ did, group, similar })), decided, constants);
    for (const row of order.slice(decidedCount)) {
      ++undecidedCount;
      const learned = live.learnedOf(row.did);
      if (!learned) continue;
      ++suggested;
      if (learned.category === label(row.did)) ++right;
    }
  }
  return { right, suggested, undecidedCount };
}

const percent = (a, b) => (b === 0 ? 0 : (100 * a) / b).toFixed(1);
const heuristic = heuristicAlone();
const groups = withGroups();
const learning = withLearning(false);
const reordered = withLearning(true);
console.log(`Labelled surfaces: ${labelled.length} in ${groupsOf(labelled).size} groups of identical pictures`);
console.log(`Corrections to reach a correct table:`);
console.log(`  heuristic alone       ${String(heuristic).padStart(4)}`);
console.log(`  with groups           ${String(groups).padStart(4)}  (${percent(groups, heuristic)} % of the heuristic's)`);
console.log(`  with groups, learning ${String(learning).padStart(4)}  (${percent(learning, heuristic)} % of the heuristic's)`);
console.log(`    the order made again after each decision ${String(reordered).padStart(4)}  (${percent(reordered, heuristic)} %)`);
console.log(`Learned suggestions with a share decided at random (mean of ${draws} draws):`);
for (const share of [0.1, 0.2, 0.5]) {
  const { right, suggested, undecidedCount } = learnedAccuracy(share);
  console.log(`  ${String(share * 100).padStart(2)} % decided: ${percent(right, suggested)} % right, ` +
              `for ${percent(suggested, undecidedCount)} % of the undecided surfaces`);
}

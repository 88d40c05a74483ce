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
//   - look-alike vote: groups, and the learning without a model, in the
//     order "Most likely wrong first" as the sheet makes it when the order
//     is chosen; the proposal is the card's learned suggestion, else the
//     heuristic's category;
//   - the model in the loop: the same with the survey's material model, in
//     each of the sheet's orders (and by identifier, near the sheet's
//     sections); the proposal is the learned suggestion, else the model's
//     category, else the heuristic's.
// Every decision feeds the learning at once. Then how often the proposal a
// reviewer is shown is right with 10 %, 20 % and 50 % of the labelled
// surfaces decided at random (the mean of several draws), without and with
// the model.
//
// usage: node bench/review.mjs [--draws N] NAME=SURFACES.jsonl,LABELS.csv[,training] ...
//   Each corpus is printed, then the training ones pooled.
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const args = process.argv.slice(2);
let draws = 20;
if (args[0] === '--draws') {
  draws = Number(args[1]);
  args.splice(0, 2);
}

const context = vm.createContext({});
const script = new URL('../apps/tarnvale/page/contact_sheet_learning.js', import.meta.url);
vm.runInContext(readFileSync(script, 'utf8'), context, { filename: script.pathname });
const { LiveLearning, reviewOrder } = context.contactSheet.learning;
// The library's constants, as the page data carries them.
const constants = { distance_scale: 0.5, prior: 0.5, minimum_confidence: 0.4, table_confidence: 0.8,
                    model_weight: 1, calibration_strength: 5 };

function readCorpus(jsonlPath, labelsPath) {
  const rows = readFileSync(jsonlPath, 'utf8').split('\n').filter(Boolean).map(line => JSON.parse(line));
  const labels = new Map();
  for (const line of readFileSync(labelsPath, 'utf8').split('\n').slice(1)) {
    const [did, category] = line.split(',');
    if (did && category) labels.set(did, category);
  }
  const decoded = rows.filter(row => row.group !== null);
  for (const row of decoded) row.prior = row.model_probabilities ? Object.entries(row.model_probabilities) : null;
  return { decoded, labelled: decoded.filter(row => labels.has(row.did)), label: did => labels.get(did) };
}

function groupsOf(surfaces) {
  const groups = new Map();
  for (const row of surfaces) {
    if (!groups.has(row.group)) groups.set(row.group, []);
    groups.get(row.group).push(row);
  }
  return groups;
}

function review({ decoded, labelled, label }) {
  // A group decided as its first member's label; members labelled otherwise
  // are each one more decision, made apart.
  function groupCorrections(members, proposal) {
    let corrections = proposal === label(members[0].did) ? 0 : 1;
    for (const member of members.slice(1)) corrections += label(member.did) === label(members[0].did) ? 0 : 1;
    return corrections;
  }
  const learningRows = withModel => decoded.map(({ did, group, similar, model, prior }) =>
    (withModel ? { did, group, similar, model, prior } : { did, group, similar }));
  const proposalOf = (row, live, withModel) =>
    live.learnedOf(row.did)?.category ?? (withModel ? row.model : null) ?? row.category;

  const groups = groupsOf(labelled);
  const groupOf = new Map(labelled.map(row => [row.did, row.group]));

  // The group cards as the order sees them, with what each has learned so far.
  function groupCards(live) {
    return [...groups.values()].map(members => {
      const row = members[0];
      return { did: row.did, category: row.category, suggested: row.suggested, final: row.category, decided: false,
               learned: live.learnedOf(row.did), similar: row.similar, refs: row.refs,
               model_confidence: row.model_confidence };
    });
  }

  // The walk in one of the sheet's orders, made once at the start as the
  // sheet makes it when the order is chosen, or by identifier.
  function walk(withModel, order) {
    const live = new LiveLearning(learningRows(withModel), new Map(), constants);
    const dids = order === 'identifier' ? [...groups.values()].map(members => members[0].did).sort()
                                        : reviewOrder(groupCards(live), constants, order).map(card => card.did);
    let corrections = 0;
    for (const did of dids) {
      const members = groups.get(groupOf.get(did));
      corrections += groupCorrections(members, proposalOf(members[0], live, withModel));
      live.decide(members.map(row => [row.did, label(row.did)]));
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

  // How often the shown proposal is right on the undecided surfaces.
  function shownRight(share, withModel) {
    let right = 0, undecided = 0;
    for (let draw = 0; draw < draws; ++draw) {
      const order = shuffled(labelled, draw + 1);
      const count = Math.round(share * order.length);
      const decided = new Map(order.slice(0, count).map(row => [row.did, label(row.did)]));
      const live = new LiveLearning(learningRows(withModel), decided, constants);
      for (const row of order.slice(count)) {
        ++undecided;
        if (proposalOf(row, live, withModel) === label(row.did)) ++right;
      }
    }
    return right / undecided;
  }

  const hasModel = decoded.some(row => row.prior);
  const figures = {
    labelled: labelled.length,
    groups: groups.size,
    heuristic: labelled.filter(row => row.category !== label(row.did)).length,
    withGroups: [...groups.values()].reduce((sum, members) => sum + groupCorrections(members, members[0].category), 0),
    vote: walk(false, 'wrong'),
    model: hasModel ? Object.fromEntries(['certain', 'wrong', 'identifier'].map(order => [order, walk(true, order)])) : null,
    shown: Object.fromEntries([0.1, 0.2, 0.5].map(share =>
      [share, { vote: shownRight(share, false), model: hasModel ? shownRight(share, true) : null }])),
  };
  return figures;
}

const share = (a, b) => (b === 0 ? 0 : a / b).toFixed(2);
function print(name, f) {
  console.log(`== ${name}: ${f.labelled} labelled surfaces in ${f.groups} groups of identical pictures`);
  console.log('Corrections to reach a correct table (share of the heuristic\'s):');
  console.log(`  heuristic alone                      ${String(f.heuristic).padStart(5)}`);
  console.log(`  with groups                          ${String(f.withGroups).padStart(5)}  ${share(f.withGroups, f.heuristic)}`);
  console.log(`  look-alike vote, most likely wrong   ${String(f.vote).padStart(5)}  ${share(f.vote, f.heuristic)}`);
  if (f.model) {
    console.log(`  model in the loop, most certain      ${String(f.model.certain).padStart(5)}  ${share(f.model.certain, f.heuristic)}`);
    console.log(`  model in the loop, most likely wrong ${String(f.model.wrong).padStart(5)}  ${share(f.model.wrong, f.heuristic)}`);
    console.log(`  model in the loop, by identifier     ${String(f.model.identifier).padStart(5)}  ${share(f.model.identifier, f.heuristic)}`);
  }
  console.log(`The shown proposal right on the undecided surfaces, a share decided at random (mean of ${draws} draws):`);
  for (const [decided, { vote, model }] of Object.entries(f.shown)) {
    console.log(`  ${String(Number(decided) * 100).padStart(2)} % decided: look-alike vote ${vote.toFixed(2)}` +
                (model === null ? '' : `, model in the loop ${model.toFixed(2)}`));
  }
}

const pooled = [];
for (const arg of args) {
  const [name, paths] = arg.split('=');
  const [jsonl, labels, training] = paths.split(',');
  const figures = review(readCorpus(jsonl, labels));
  print(name, figures);
  if (training === 'training') pooled.push(figures);
}
if (pooled.length > 1) {
  const sum = key => pooled.reduce((total, f) => total + key(f), 0);
  const heuristic = sum(f => f.heuristic);
  console.log(`== the ${pooled.length} training corpora pooled (each reviewed with a model that never saw it)`);
  console.log(`  heuristic alone ${heuristic}; with groups ${share(sum(f => f.withGroups), heuristic)}; ` +
              `look-alike vote ${share(sum(f => f.vote), heuristic)}`);
  if (pooled.every(f => f.model)) {
    for (const order of ['certain', 'wrong', 'identifier']) {
      console.log(`  model in the loop, ${order.padEnd(10)} ${share(sum(f => f.model[order]), heuristic)}`);
    }
  }
}

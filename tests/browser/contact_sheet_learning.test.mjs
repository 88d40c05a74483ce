// The contact sheet's learning run in Node on its own: the learned rule on a
// table of cases (the same rule as the library's; the browser test holds the
// two to the same answers on a whole survey), the live state that follows
// decisions through the surfaces that list them, and the review order.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const url = new URL('../../apps/tarnvale/page/contact_sheet_learning.js', import.meta.url);
const context = vm.createContext({});
vm.runInContext(readFileSync(url, 'utf8'), context, { filename: url.pathname });
const { learnedFor, reviewOrder, LiveLearning } = context.contactSheet.learning;
const plain = value => JSON.parse(JSON.stringify(value));

const constants = { distance_scale: 0.25, prior: 0.5, minimum_confidence: 0.4, table_confidence: 0.8 };
const id = n => `0x080000${n.toString(16).toUpperCase().padStart(2, '0')}`;
const [S, A, B, C, D, E] = [1, 2, 3, 4, 5, 6].map(id);

test('the learned rule on a table of cases', () => {
  // At distance 0 a vote weighs 1, at the scale (0.25) a half, at twice the scale a fifth.
  const cases = [
    { name: 'a decided surface learns nothing',
      members: [S], similar: [[A, 0]], decided: { [S]: 'Stone', [A]: 'Wood' }, learned: null },
    { name: 'no decided neighbour',
      members: [S], similar: [[A, 0], [B, 0.1]], decided: { [C]: 'Wood' }, learned: null },
    { name: 'no neighbour at all',
      members: [S], similar: [], decided: { [A]: 'Wood' }, learned: null },
    { name: 'a decided member of the group, over any vote',
      members: [S, B], similar: [[A, 0], [C, 0]], decided: { [B]: 'Metal', [A]: 'Wood', [C]: 'Wood' },
      learned: { category: 'Metal', confidence: 1, from: B } },
    { name: 'members that disagree: the lowest identifier',
      members: [E, S, C, B], similar: [], decided: { [E]: 'Lava', [C]: 'Snow', [B]: 'Metal' },
      learned: { category: 'Metal', confidence: 1, from: B } },
    { name: 'one close vote is not yet certain',
      members: [S], similar: [[A, 0]], decided: { [A]: 'Wood' },
      learned: { category: 'Wood', confidence: 0.67, from: A } },  // 1 / 1.5
    { name: 'three agreeing votes',
      members: [S], similar: [[A, 0], [B, 0], [C, 0]], decided: { [A]: 'Wood', [B]: 'Wood', [C]: 'Wood' },
      learned: { category: 'Wood', confidence: 0.86, from: A } },  // 3 / 3.5
    { name: 'a vote weighted by closeness: the nearer category wins, from its nearest voter',
      members: [S], similar: [[A, 0.1], [B, 0.125], [C, 0.5], [D, 0.5]],
      decided: { [B]: 'Wood', [C]: 'Stone', [D]: 'Stone' },
      learned: { category: 'Wood', confidence: 0.47, from: B } },  // 0.8 / (0.8 + 0.2 + 0.2 + 0.5)
    { name: 'a winner under the minimum confidence is a guess: nothing',
      members: [S], similar: [[A, 0.1], [B, 0.25], [C, 0.5], [D, 0.5]],
      decided: { [B]: 'Wood', [C]: 'Stone', [D]: 'Stone' }, learned: null },  // 0.5 / (0.5 + 0.2 + 0.2 + 0.5) = 0.36
    { name: 'two votes outweigh one as near',
      members: [S], similar: [[A, 0.25], [B, 0.25], [C, 0.25]], decided: { [A]: 'Wood', [B]: 'Stone', [C]: 'Stone' },
      learned: { category: 'Stone', confidence: 0.5, from: B } },  // 1 / (1.5 + 0.5)
    { name: 'a tie goes to the category whose nearest voter comes first',
      members: [S], similar: [[A, 0], [B, 0.25], [C, 0.25]], decided: { [A]: 'Stone', [B]: 'Wood', [C]: 'Wood' },
      learned: { category: 'Stone', confidence: 0.4, from: A } },  // 1 / (2 + 0.5)
    { name: 'a tie in list order, whatever the identifiers',
      members: [S], similar: [[C, 0], [A, 0]], decided: { [C]: 'Sand', [A]: 'Dirt' },
      learned: { category: 'Sand', confidence: 0.4, from: C } },  // 1 / (2 + 0.5), just at the minimum
  ];
  for (const { name, members, similar, decided, learned } of cases) {
    const map = new Map(Object.entries(decided));
    assert.deepEqual(plain(learnedFor(S, members, similar, map, constants)), learned, name);
    // The survey's own form of the list, and the page's flat one, give the same.
    const objects = similar.map(([did, distance]) => ({ did, distance }));
    assert.deepEqual(plain(learnedFor(S, members, objects, map, constants)), learned, `${name} (objects)`);
    assert.deepEqual(plain(learnedFor(S, members, similar.flat(), map, constants)), learned, `${name} (flat)`);
  }
});

test('live learning follows a decision to the surfaces that list it, and back', () => {
  // S and T share a picture; U looks like S; V looks like nothing decided.
  const T = id(0x20), U = id(0x30), V = id(0x40);
  const rows = [
    { did: S, group: S, similar: [[U, 0.1]] },
    { did: T, group: S, similar: [[U, 0.1]] },
    { did: U, group: U, similar: [[S, 0.1], [T, 0.1], [V, 0.3]] },
    { did: V, group: V, similar: [[U, 0.3]] },
  ];
  const live = new LiveLearning(rows, new Map([[V, 'Water']]), constants);
  assert.deepEqual(plain(live.learnedOf(U)), { category: 'Water', confidence: 0.45, from: V });
  assert.equal(live.learnedOf(S), null);

  const touched = live.decide([[S, 'Metal']]);
  assert.deepEqual([...touched].sort(), [S, T, U].sort(), 'the decided one, its twin, and who lists it');
  assert.equal(live.learnedOf(S), null, 'decided');
  assert.deepEqual(plain(live.learnedOf(T)), { category: 'Metal', confidence: 1, from: S });
  assert.equal(live.learnedOf(U).category, 'Metal');
  assert.equal(live.learnedOf(U).from, S);

  live.decide([[S, null]]);
  assert.equal(live.learnedOf(T), null);
  assert.deepEqual(plain(live.learnedOf(U)), { category: 'Water', confidence: 0.45, from: V });
});

test('the review order puts disagreement first, weighs use, and decided cards last', () => {
  const card = (did, extra) => ({ did, category: 'Stone', suggested: null, final: 'Stone', decided: false, learned: null,
                                  similar: [], refs: undefined, ...extra });
  const cards = [
    card(A),                                                                  // all agree
    card(B, { learned: { category: 'Wood', confidence: 0.9 } }),              // learned against the heuristic
    card(C, { suggested: 'Dirt' }),                                           // the heuristic doubts itself
    card(D, { decided: true, final: 'Lava', learned: null }),                 // decided: last
    card(E, { similar: [[D, 0]] }),                                           // its look-alike is decided Lava
  ];
  const order = plain(reviewOrder(cards, constants));
  assert.deepEqual(order.map(entry => entry.did), [E, B, C, A, D]);
  assert.deepEqual(order.map(entry => Math.round(entry.score * 1000) / 1000), [0.5, 0.474, 0.333, 0, 0]);

  // Use weighs in: of two cards that disagree alike, the more used first.
  const used = plain(reviewOrder([card(A, { suggested: 'Dirt', refs: 10 }), card(B, { suggested: 'Dirt', refs: 999 }),
                                  card(C, { refs: 5000 })], constants));
  assert.deepEqual(used.map(entry => entry.did), [B, A, C]);
  assert.ok(Math.abs(used[0].score - (1 / 3) * 4) < 1e-12, 'scaled by 1 + log10(1 + refs)');
});

// Learning from the review: the rule that turns decided surfaces into a
// learned suggestion for an undecided one, the same rule as the library's
// learn_suggestion (learned_suggestion.hpp), step for step and with the same
// arithmetic in the same order, so that the page and `tarnvale survey
// --overrides` give the very same suggestions; the live state of a review
// (what is decided, what each card learns, who follows whom); and the order
// "Most likely wrong first". Nothing here touches the page, so that Node can
// run it on plain data (the tests, and bench/review's simulated reviewer).
//   contactSheet.learning.learnedFor(did, members, similar, decided, constants)
//   contactSheet.learning.reviewOrder(cards, constants)
//   new contactSheet.learning.LiveLearning(rows, decided, constants)
// Identifiers are the survey's text, "0x08XXXXXX"; a similar list is nearest
// first, flat as the page keeps it ([did, distance, did, distance, ...]) or as
// surfaces.jsonl writes it ([{did, distance}, ...], or [[did, distance], ...]);
// decided is a Map did -> category; constants are the page data's
// `learning`: {distance_scale, prior, minimum_confidence, table_confidence}.
(() => {
  'use strict';
  const sheet = (globalThis.contactSheet ??= {});

  const idValue = did => parseInt(did, 16);  // its own: Node runs this file without page_common.js

  // Calls visit(did, distance) for each entry of a similar list, in order.
  function eachSimilar(similar, visit) {
    if (!similar || similar.length === 0) return;
    if (typeof similar[0] === 'string') {
      for (let i = 0; i < similar.length; i += 2) visit(similar[i], similar[i + 1]);
    } else {
      for (const entry of similar) {
        if (Array.isArray(entry)) visit(entry[0], entry[1]);
        else visit(entry.did, entry.distance);
      }
    }
  }

  // How much a decided surface at this distance counts: 1 when identical,
  // a half at the distance scale, fading with the square beyond.
  function closeness(distance, scale) {
    const r = distance / scale;
    return 1 / (1 + r * r);
  }

  // The learned suggestion of an undecided surface, or null:
  // 1. a decided surface learns nothing;
  // 2. a decided member of its group (identical pictures) gives its category
  //    with confidence 1; among several, the lowest identifier;
  // 3. otherwise the decided similar surfaces vote for their categories, each
  //    with its closeness, summed in list order; the heaviest category wins, a
  //    tie going to the one whose nearest voter comes first. The confidence is
  //    the winner's weight over all the votes' weight plus the prior, to two
  //    decimals; it follows the winner's nearest voter. Under the minimum
  //    confidence it is a guess, and no suggestion;
  // 4. otherwise nothing.
  //   members: the group's identifiers (it may include did itself).
  function learnedFor(did, members, similar, decided, constants) {
    if (decided.has(did)) return null;
    let from = null;
    for (const member of members ?? []) {
      if (member !== did && decided.has(member) && (from === null || idValue(member) < idValue(from))) from = member;
    }
    if (from !== null) return { category: decided.get(from), confidence: 1, from };

    const votes = new Map();  // category -> {weight, from}, in the order of the nearest voters
    let total = 0;
    eachSimilar(similar, (other, distance) => {
      const category = decided.get(other);
      if (category === undefined) return;
      const weight = closeness(distance, constants.distance_scale);
      total += weight;
      const vote = votes.get(category);
      if (vote) vote.weight += weight;
      else votes.set(category, { weight, from: other });
    });
    let best = null;
    for (const [category, vote] of votes) {
      if (best === null || vote.weight > best.weight) best = { category, ...vote };
    }
    if (best === null) return null;
    const confidence = Math.floor(100 * (best.weight / (total + constants.prior)) + 0.5) / 100;
    if (confidence < constants.minimum_confidence) return null;
    return { category: best.category, confidence, from: best.from };
  }

  // A review's live state: what is decided (the given table's overrides and
  // the review's edits) and what every other surface learns from it. A
  // decision reaches the surfaces that list the decided one, found through a
  // reverse index, so that one key costs the few cards it changes.
  //   rows: [{did, group, similar}] every decoded surface (group: its lowest
  //   member's identifier; similar as above); decided: Map did -> category.
  class LiveLearning {
    constructor(rows, decided, constants) {
      this.constants = constants;
      this.decided = new Map(decided);
      this.rows = new Map();
      this.groups = new Map();     // group -> its members, lowest first
      this.listedBy = null;        // did -> the surfaces whose similar list holds it, made when first needed
      this.learned = new Map();    // did -> suggestion, for those that learn one
      for (const row of rows) {
        this.rows.set(row.did, row);
        if (row.group === undefined) continue;
        if (!this.groups.has(row.group)) this.groups.set(row.group, []);
        this.groups.get(row.group).push(row.did);
      }
      for (const members of this.groups.values()) members.sort((a, b) => idValue(a) - idValue(b));
      // Only a surface with a decided twin or look-alike learns anything.
      if (this.decided.size > 0) for (const did of this.rows.keys()) this.relearn(did);
    }

    // The reverse index. A page makes it once it has been drawn, so that the
    // first paint does not wait for it, nor the first decision.
    index() {
      if (this.listedBy) return this.listedBy;
      this.listedBy = new Map();
      for (const row of this.rows.values()) {
        eachSimilar(row.similar, other => {
          const listing = this.listedBy.get(other);
          if (listing) listing.push(row.did);
          else this.listedBy.set(other, [row.did]);
        });
      }
      return this.listedBy;
    }

    // The surfaces whose suggestion the given decided ones may change: they
    // themselves, their groups' members and the surfaces that list them.
    reach(dids) {
      const reached = new Set();
      for (const did of dids) {
        reached.add(did);
        for (const member of this.membersOf(did) ?? []) reached.add(member);
        for (const other of this.index().get(did) ?? []) reached.add(other);
      }
      return reached;
    }

    membersOf(did) {
      const row = this.rows.get(did);
      return row?.group === undefined ? [did] : this.groups.get(row.group);
    }

    learnedOf(did) { return this.learned.get(did) ?? null; }
    decidedOf(did) { return this.decided.get(did) ?? null; }

    relearn(did) {
      const row = this.rows.get(did);
      const suggestion = row ? learnedFor(did, this.membersOf(did), row.similar, this.decided, this.constants) : null;
      if (suggestion) this.learned.set(did, suggestion);
      else this.learned.delete(did);
    }

    // Applies decisions ([did, category or null for none]) and learns again
    // wherever they count; returns the identifiers whose suggestion it looked at.
    decide(changes) {
      for (const [did, category] of changes) {
        if (category === null || category === undefined) this.decided.delete(did);
        else this.decided.set(did, category);
      }
      const touched = this.reach(changes.map(([did]) => did));
      for (const did of touched) this.relearn(did);
      return touched;
    }
  }

  // The order "Most likely wrong first". A card's disagreement is how far
  // the opinions on it are from one: the heuristic's category (weight 1), the
  // heuristic's own suggestion when it has one (weight 1/2), the learned
  // suggestion (weight its confidence) and its similar surfaces' categories
  // (a decided one's decision, else its final category; weights their
  // closeness, scaled to sum to 1). disagreement = 1 - (the weight of the
  // most backed category) / (the weight of all). With use counts it is scaled
  // by 1 + log10(1 + refs), so that a card used more weighs more. Undecided
  // cards come first, most disagreement first, then the most used, then by
  // identifier; decided ones follow by identifier.
  //   cards: [{did, category, suggested, final, decided, learned: {category,
  //   confidence} | null, similar, refs}] (category null for a failed
  //   surface, suggested null without a suggestion, refs undefined without
  //   use counts). Returns [{did, score}] in the order.
  function disagreement(card, finalOf, constants) {
    const weights = new Map();
    const add = (category, weight) => {
      if (category) weights.set(category, (weights.get(category) ?? 0) + weight);
    };
    add(card.category, 1);
    add(card.suggested, 0.5);
    if (card.learned) add(card.learned.category, card.learned.confidence);
    const neighbours = [];
    eachSimilar(card.similar, (did, distance) => {
      if (finalOf.has(did)) neighbours.push([finalOf.get(did), closeness(distance, constants.distance_scale)]);
    });
    let near = 0;
    for (const [, weight] of neighbours) near += weight;
    for (const [category, weight] of neighbours) add(category, weight / near);
    let all = 0;
    let most = 0;
    for (const weight of weights.values()) {
      all += weight;
      most = Math.max(most, weight);
    }
    return all === 0 ? 0 : 1 - most / all;
  }

  function reviewOrder(cards, constants) {
    const finalOf = new Map();
    for (const card of cards) if (card.final) finalOf.set(card.did, card.final);
    const ranked = cards.map(card => {
      const use = card.refs === undefined ? 1 : 1 + Math.log10(1 + card.refs);
      return { did: card.did, decided: card.decided, refs: card.refs ?? 0,
               score: card.decided ? 0 : disagreement(card, finalOf, constants) * use };
    });
    ranked.sort((a, b) => (a.decided - b.decided) || (b.score - a.score) || (b.refs - a.refs) ||
                          (idValue(a.did) - idValue(b.did)));
    return ranked.map(({ did, score }) => ({ did, score }));
  }

  sheet.learning = { learnedFor, reviewOrder, LiveLearning, closeness, eachSimilar };
})();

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
// decided is a Map did -> category; prior, the surface's material-model
// probabilities ([[category, probability], ...] in the model's order) or
// null; constants are the page data's `learning`: {distance_scale, prior,
// minimum_confidence, table_confidence, model_weight, calibration_strength}.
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
  //    with its closeness, summed in list order; then, when something is
  //    decided, the surface's calibrated prior votes for each of its
  //    categories with model_weight times its probability, in its order. The
  //    heaviest category wins, a tie going to the first to get a vote. The
  //    confidence is the winner's weight over all the votes' weight plus the
  //    prior, to two decimals; it follows the winner's nearest voter, if it
  //    has one (else from is null: the model carries it). Under the minimum
  //    confidence it is a guess, and no suggestion;
  // 4. otherwise nothing.
  //   members: the group's identifiers (it may include did itself);
  //   prior: calibrated (see Calibration), or null.
  function learnedFor(did, members, similar, decided, constants, prior = null) {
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
    if (prior && decided.size > 0) {
      for (const [category, probability] of prior) {
        const weight = constants.model_weight * probability;
        total += weight;
        const vote = votes.get(category);
        if (vote) vote.weight += weight;
        else votes.set(category, { weight, from: null });
      }
    }
    let best = null;
    for (const [category, vote] of votes) {
      if (best === null || vote.weight > best.weight) best = { category, ...vote };
    }
    if (best === null) return null;
    const confidence = Math.floor(100 * (best.weight / (total + constants.prior)) + 0.5) / 100;
    if (confidence < constants.minimum_confidence) return null;
    return { category: best.category, confidence, from: best.from };
  }

  // What the decisions teach about the material model: for each category
  // it names, the categories decided for the surfaces it named so. A prior
  // is calibrated by it: each category m passes its probability on to the
  // categories its surfaces turned out to be,
  //   q(t) = sum over m of p(m) (n[m][t] + strength [t = m]) / (n[m] + strength),
  // listed as the library lists it: the model's categories in order, each
  // followed, where first met, by those decided for it, by name.
  class Calibration {
    constructor(strength) {
      this.strength = strength;
      this.counts = new Map();  // model category -> Map decided category -> surfaces
      this.shares = new Map();  // model category -> {names: decided ones by name, decisions}, made when first needed
    }

    change(modelCategory, category, by) {
      this.shares.delete(modelCategory);
      if (!this.counts.has(modelCategory)) this.counts.set(modelCategory, new Map());
      const row = this.counts.get(modelCategory);
      const n = (row.get(category) ?? 0) + by;
      if (n > 0) row.set(category, n);
      else row.delete(category);
      if (row.size === 0) this.counts.delete(modelCategory);
    }

    calibrate(prior) {
      const calibrated = new Map();
      const add = (category, weight) => calibrated.set(category, (calibrated.get(category) ?? 0) + weight);
      for (const [category, probability] of prior) {
        const { names, counts, decisions } = this.sharesOf(category);
        add(category, probability * this.strength / (decisions + this.strength));
        names.forEach((name, i) => add(name, probability * counts[i] / (decisions + this.strength)));
      }
      return [...calibrated];
    }

    sharesOf(category) {
      let shares = this.shares.get(category);
      if (shares) return shares;
      const row = this.counts.get(category);
      const names = row ? [...row.keys()].sort(byName) : [];
      const counts = names.map(name => row.get(name));
      let decisions = 0;
      for (const n of counts) decisions += n;
      shares = { names, counts, decisions };
      this.shares.set(category, shares);
      return shares;
    }
  }

  // Byte order of UTF-8 names, as the library sorts them (code points; the
  // names are what a reviewer types).
  function byName(a, b) {
    const x = [...a].map(c => c.codePointAt(0)), y = [...b].map(c => c.codePointAt(0));
    for (let i = 0; i < Math.min(x.length, y.length); ++i) if (x[i] !== y[i]) return x[i] - y[i];
    return x.length - y.length;
  }

  // A review's live state: what is decided (the given table's overrides and
  // the review's edits) and what every other surface learns from it. A
  // decision reaches the surfaces that list the decided one, found through a
  // reverse index, so that one key costs the few cards it changes.
  // A decision also teaches the model's calibration, which every surface
  // with a prior reads: then every surface learns again. Suggestions are
  // learned when first asked for and kept until a decision may change them,
  // so that a decision costs the cards drawn, not the whole archive.
  //   rows: [{did, group, similar, model, prior}] every decoded surface
  //   (group: its lowest member's identifier; similar as above; model: the
  //   model's category, prior: its probabilities as above, both absent
  //   without a model); decided: Map did -> category.
  class LiveLearning {
    constructor(rows, decided, constants) {
      this.constants = constants;
      this.decided = new Map(decided);
      this.calibration = new Calibration(constants.calibration_strength);
      this.rows = new Map();
      this.groups = new Map();     // group -> its members, lowest first
      this.listedBy = null;        // did -> the surfaces whose similar list holds it, made when first needed
      this.learned = new Map();    // did -> suggestion or null, for those asked since their last change
      for (const row of rows) {
        this.rows.set(row.did, row);
        if (row.group === undefined) continue;
        if (!this.groups.has(row.group)) this.groups.set(row.group, []);
        this.groups.get(row.group).push(row.did);
      }
      for (const members of this.groups.values()) members.sort((a, b) => idValue(a) - idValue(b));
      for (const [did, category] of this.decided) this.teach(did, category, 1);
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

    learnedOf(did) {
      if (!this.learned.has(did)) this.relearn(did);
      return this.learned.get(did);
    }
    decidedOf(did) { return this.decided.get(did) ?? null; }

    // Counts a decision for the calibration (by 1), or takes it back (-1);
    // true when it counted.
    teach(did, category, by) {
      const model = this.rows.get(did)?.model;
      if (!model || category === undefined) return false;
      this.calibration.change(model, category, by);
      return true;
    }

    relearn(did) {
      const row = this.rows.get(did);
      const prior = row?.prior ? this.calibration.calibrate(row.prior) : null;
      const suggestion = row ? learnedFor(did, this.membersOf(did), row.similar, this.decided, this.constants, prior)
                             : null;
      this.learned.set(did, suggestion);
    }

    // Applies decisions ([did, category or null for none]) and forgets what
    // was learned wherever they count, to be learned again when asked;
    // returns the identifiers whose suggestion may have changed.
    decide(changes) {
      const wasEmpty = this.decided.size === 0;
      let taught = false;
      for (const [did, category] of changes) {
        taught = this.teach(did, this.decided.get(did), -1) || taught;
        if (category === null || category === undefined) this.decided.delete(did);
        else this.decided.set(did, category);
        taught = this.teach(did, this.decided.get(did), 1) || taught;
      }
      // The calibration, or whether anything is decided at all, reaches every prior.
      const everywhere = taught || wasEmpty !== (this.decided.size === 0);
      const touched = everywhere ? new Set(this.rows.keys()) : this.reach(changes.map(([did]) => did));
      if (everywhere) this.learned.clear();
      else for (const did of touched) this.learned.delete(did);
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

  // The order "Most certain first" (mode 'certain'): the undecided cards
  // whose proposal is surest first, so that a reviewer confirms the many
  // easy cards at a glance and what they teach reaches the hard ones before
  // the reviewer does (a simulated review of five games' art needed fewer
  // corrections in this order than in any other tried; see bench/review).
  // A card's certainty is its learned suggestion's confidence, else the
  // model's, else 0; then the most used, then by identifier.
  //   cards as above, with model_confidence (null without a model).
  function certainty(card) {
    return card.learned?.confidence ?? card.model_confidence ?? 0;
  }

  function reviewOrder(cards, constants, mode = 'wrong') {
    const finalOf = new Map();
    for (const card of cards) if (card.final) finalOf.set(card.did, card.final);
    const ranked = cards.map(card => {
      const use = card.refs === undefined ? 1 : 1 + Math.log10(1 + card.refs);
      const score = card.decided ? 0
          : mode === 'certain' ? certainty(card) : disagreement(card, finalOf, constants) * use;
      return { did: card.did, decided: card.decided, refs: card.refs ?? 0, score };
    });
    ranked.sort((a, b) => (a.decided - b.decided) || (b.score - a.score) || (b.refs - a.refs) ||
                          (idValue(a.did) - idValue(b.did)));
    return ranked.map(({ did, score }) => ({ did, score }));
  }

  sheet.learning = { learnedFor, reviewOrder, LiveLearning, Calibration, closeness, eachSimilar };
})();

// The look-alikes and the learning, after the first cards. Every surface's
// look-alikes are a third of the survey's data, and the first cards need
// none of them: they come in look-alikes.js beside the page (the survey
// writes it; see look_alikes.hpp), loaded by a <script> element once the
// first cards are drawn, since a page opened from disk may load a script but
// may not fetch a file. The learning starts when they are in, from every
// decision there is then: the table's, and the review's, those made before
// the file came too. Without the file (moved away, or another survey's), it
// starts all the same, learning from identical twins alone, and the status
// line says why.
(() => {
  'use strict';
  const sheet = globalThis.contactSheet;
  const { data } = sheet;
  const kScript = 'look-alikes.js';

  // Each surface's look-alikes and prior as the learning reads them:
  // identifiers in place of positions, numbers in place of ten-thousandths.
  function attach({ dids, similar, priors }) {
    priors?.rows.forEach((list, i) => {
      const card = list && sheet.card(dids[i]);
      if (card) card.row.prior = list.map((n, c) => [priors.categories[c], n / 10000]);
    });
    similar.forEach((list, i) => {
      const card = list && sheet.card(dids[i]);
      if (!card) return;
      for (let j = 0; j < list.length; j += 2) {
        list[j] = dids[list[j]];
        list[j + 1] /= 10000;
      }
      card.row.similar = list;
    });
  }

  function start(problem) {
    const live = new sheet.learning.LiveLearning(sheet.cards.map(card => card.row), sheet.decided(), data.learning);
    sheet.learningStarted(live, problem);
    performance.mark('learning-started');
    requestIdleCallback(() => live.index(), { timeout: 3000 });  // before the next decision, if the page is idle
  }

  function load() {
    const script = document.createElement('script');
    script.src = kScript;
    script.onload = () => {
      const lookAlikes = globalThis.tarnvaleLookAlikes;
      if (lookAlikes?.key !== data.key) {
        start(`${kScript} is not this survey's: learning from identical twins only`);
        return;
      }
      attach(lookAlikes);
      start(null);
    };
    script.onerror = () => start(`${kScript} could not be loaded: learning from identical twins only`);
    document.head.append(script);
  }
  // After the frame that shows the first cards.
  requestAnimationFrame(() => setTimeout(load, 0));
})();

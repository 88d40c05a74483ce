// Review on the contact sheet: the panel for the selected card (pick a
// category, accept the suggestion or the learned one, clear the override,
// open its group), the learned suggestions accepted at once, the undoing of
// the last decision, the keys that do all of it without a mouse, the count of
// pending edits, the merged table's download and the discarding of the edits.
//
// A decision on a group's card is a decision on each of its members. Every
// decision is one step of the review's history, however many surfaces it
// sets, so that one undo takes it back whole.
(() => {
  'use strict';
  const sheet = globalThis.contactSheet;
  const { data, edits, table } = sheet;
  const $ = id => document.getElementById(id);
  const categoryButtons = $('review-categories');
  const nameInput = $('review-name');
  const message = $('review-message');

  // The ten on keys 1 to 9 and 0, then the table's own classes.
  const keyOf = index => (index === 9 ? '0' : String(index + 1));
  const tableClasses = [...new Set(data.table.lines.filter(line => line.did).map(line => line.category))]
      .filter(name => !data.categories.includes(name)).sort();
  const offered = [...data.categories, ...tableClasses];
  for (const [index, name] of offered.entries()) {
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.category = name;
    button.innerHTML = index < 10 ? `<kbd>${keyOf(index)}</kbd> ` : '';
    button.append(name);
    categoryButtons.append(button);
  }

  // Names the typed one is compared with: every category the page knows of.
  function knownNames() {
    const names = new Set([...data.names, ...offered]);
    for (const edit of Object.values(edits.all())) if (edit.category) names.add(edit.category);
    return [...names];
  }
  function refreshKnown() {
    $('review-known').replaceChildren(...knownNames().map(name => new Option(name)));
  }

  function say(text) { message.textContent = text; }

  function showCurrent() {
    const card = sheet.current();
    if (!card) return;
    const row = card.row;
    const edit = edits.get(card.did);
    const parts = ['', `heuristic ${row.category ?? '(failed)'}`];
    if (row.override) parts.push(`table ${row.override}`);
    if (edit) parts.push(edit.clear ? 'edit: clear the override' : `edit: ${edit.category}`);
    if (row.suggestion) parts.push(`suggestion: ${row.suggestion}`);
    const learned = sheet.learnedOf(card.did);
    if (learned) parts.push(`learned: ${learned.category} ${learned.confidence.toFixed(2)} from ${learned.from ?? 'the model'}`);
    if (row.model) parts.push(`model: ${row.model} ${row.model_confidence.toFixed(2)}`);
    if (row.group_size > 1) parts.push(sheet.targets(card).length > 1 ? `a decision sets all ${row.group_size} of its group` : 'decided apart from its group');
    if (row.error !== undefined) parts.push(`error: ${row.error}`);
    const did = document.createElement('b');
    did.textContent = row.did;
    $('review-card').replaceChildren(did, parts.join(' · '));
    const final = sheet.pendingFinal(card);
    for (const button of categoryButtons.children) button.setAttribute('aria-pressed', button.dataset.category === final);
    $('review-accept').disabled = !row.suggested;
    $('review-learned').disabled = !learned;
    $('review-clear').disabled = !row.override && !edit?.category;
    $('review-group').disabled = !(row.group_size > 1);
    $('review-group').firstChild.textContent = sheet.groupOpen(card) ? 'Close group ' : 'Open group ';
    showUndo();
  }

  function showUndo() {
    const card = sheet.current();
    $('review-revert').disabled = steps.length === 0 && !(card && edits.get(card.did));
    $('review-revert').title = steps.length > 0 ? `undo: ${steps.at(-1).label}` : 'drop the selected card\'s edit';
  }

  function showPending() {
    const n = edits.count;
    $('pending').textContent = n === 0 ? 'no pending edits' : `${n} pending ${n === 1 ? 'edit' : 'edits'}` +
                                                             (edits.kept ? '' : ' (this browser does not keep them)');
    $('discard').disabled = n === 0;
    document.body.dataset.pendingEdits = n;
  }

  // Every change of decisions goes through here: the learning follows, the
  // changed cards and those that learn from them are drawn again.
  function changed(dids) {
    const touched = sheet.decisionsChanged(dids);
    // The cards stay where they are, but for the filter of edited cards.
    if ($('state').value === 'edited') sheet.applyFilter();
    showCurrent();
    showPending();
    refreshKnown();
    document.dispatchEvent(new CustomEvent('sheet:edit', { detail: { did: sheet.current()?.did, dids: [...touched] } }));
  }

  // The review's steps, each the edits it replaced, for undo. They last as
  // long as the page.
  const steps = [];
  function decide(label, changes) {
    if (changes.length === 0) return;
    const before = changes.map(({ did }) => [did, edits.get(did)]);
    edits.hold(() => {
      for (const { did, category, note, clear } of changes) {
        if (clear) edits.clear(did);
        else edits.set(did, category, note);
      }
    });
    steps.push({ label, before });
    changed(changes.map(({ did }) => did));
  }

  // Undo: the last step whole; with none left in this visit, the selected
  // card's own edit (or its group's).
  function undo() {
    const step = steps.pop();
    if (step) {
      edits.hold(() => { for (const [did, edit] of step.before) edits.restore(did, edit); });
      say(`undone: ${step.label}`);
      changed(step.before.map(([did]) => did));
      return;
    }
    withCard(card => {
      const dids = sheet.targets(card).filter(did => edits.get(did));
      edits.hold(() => { for (const did of dids) edits.revert(did); });
      changed(dids.length > 0 ? dids : [card.did]);
    });
  }

  // Acts on the selected card, never on one the filter hides.
  function withCard(action) {
    const card = sheet.current();
    if (!card?.shown) {
      say('select a card first');
      return;
    }
    say('');
    action(card);
  }

  const onCard = (card, category, note) => sheet.targets(card).map(did => ({ did, category, note }));
  const pick = category => withCard(card => decide(`${card.did} → ${category}`, onCard(card, category)));
  const accept = () => withCard(card => {
    if (card.row.suggested) decide(`${card.did} → ${card.row.suggested}`, onCard(card, card.row.suggested));
    else say('this card has no suggestion');
  });
  // As the library's learned table notes it.
  const learnedNote = learned => `learned ${learned.confidence.toFixed(2)} from ${learned.from ?? 'the model'}`;
  // The card's proposal: its learned suggestion, else the model's category.
  const acceptLearned = () => withCard(card => {
    const learned = sheet.learnedOf(card.did);
    const { model, model_confidence: confidence } = card.row;
    if (learned) decide(`${card.did} → ${learned.category} (learned)`, onCard(card, learned.category, learnedNote(learned)));
    else if (model) decide(`${card.did} → ${model} (model)`, onCard(card, model, `model ${confidence.toFixed(2)}`));
    else say('this card has no learned suggestion');
  });
  const clear = () => withCard(card => decide(`${card.did} cleared`, sheet.targets(card).map(did => ({ did, clear: true }))));

  // Every learned suggestion at or above the chosen confidence among the
  // cards the filter shows, in one step; a group's card sets its members
  // that are not decided yet. The suggestions are the ones shown before the
  // step: accepting one does not feed the next within it.
  function acceptShownLearned() {
    const least = Number($('review-confidence').value);
    if (!(least >= 0 && least <= 1)) {
      say('the confidence is a number from 0 to 1');
      return;
    }
    const changes = [];
    for (const card of sheet.shownCards()) {
      const learned = sheet.learnedOf(card.did);
      if (!learned || learned.confidence < least) continue;
      for (const did of sheet.targets(card)) {
        if (sheet.decisionOf(did) === null) changes.push({ did, category: learned.category, note: learnedNote(learned) });
      }
    }
    const cardsSet = new Set(changes.map(({ did }) => sheet.card(did).lead?.did ?? did)).size;
    if (changes.length === 0) {
      say(`no learned suggestion shown at ${least.toFixed(2)} or more`);
      return;
    }
    decide(`${changes.length} learned suggestions at ${least.toFixed(2)} or more`, changes);
    say(`accepted the learned suggestions of ${cardsSet} ${cardsSet === 1 ? 'card' : 'cards'} ` +
        `(${changes.length} ${changes.length === 1 ? 'surface' : 'surfaces'}); u undoes it`);
  }

  const toggleGroup = () => withCard(card => {
    if (card.row.group_size > 1) sheet.toggleGroup(card);
    else say('this surface has no twin');
    showCurrent();
  });

  // A typed name, checked as the table's reader will check it.
  function pickTyped() {
    if (!sheet.current()?.shown) {
      say('select a card first');
      return false;
    }
    const name = nameInput.value.trim();
    const problem = table.categoryProblem(name, knownNames());
    nameInput.setAttribute('aria-invalid', problem !== null);
    if (problem) {
      say(problem);
      return false;
    }
    pick(name);
    nameInput.value = '';
    return true;
  }

  // After a button, the keys go on working on the card.
  const backToCard = () => sheet.current()?.element?.focus({ preventScroll: true });
  categoryButtons.addEventListener('click', event => {
    const button = event.target.closest('button');
    if (!button) return;
    pick(button.dataset.category);
    backToCard();
  });
  for (const [id, action] of [['review-accept', accept], ['review-learned', acceptLearned], ['review-clear', clear],
                              ['review-revert', undo], ['review-group', toggleGroup], ['review-batch', acceptShownLearned]]) {
    $(id).addEventListener('click', () => { action(); backToCard(); });
  }
  $('review-set').addEventListener('click', () => { if (pickTyped()) backToCard(); });
  nameInput.addEventListener('keydown', event => {
    if (event.key === 'Enter' && pickTyped()) backToCard();
  });

  // The merged table as a download named like the given table.
  $('download').addEventListener('click', () => {
    const noteFor = (did, category) => {
      const note = edits.get(did)?.note;
      if (note) return note;
      const row = sheet.card(did)?.row;
      return row?.suggested === category ? row.suggestion : '';
    };
    const text = table.mergedTable(data.table, edits.all(), noteFor);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/csv;charset=utf-8' }));
    link.download = data.table.name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  });
  $('discard').addEventListener('click', () => {
    const n = edits.count;
    if (n === 0 || !confirm(`Discard ${n} pending ${n === 1 ? 'edit' : 'edits'}?`)) return;
    const touched = Object.keys(edits.all());
    edits.discard();
    steps.length = 0;
    sheet.decisionsChanged(touched);
    sheet.applyFilter();
    showCurrent();
    showPending();
    refreshKnown();
  });

  // Moving between the cards the filter shows: in page order, or to the
  // card above or below.
  function step(delta) {
    const shown = sheet.shownCards();
    if (shown.length === 0) return;
    const at = shown.indexOf(sheet.current());
    const next = at < 0 ? (delta > 0 ? 0 : shown.length - 1) : Math.min(shown.length - 1, Math.max(0, at + delta));
    sheet.focusCard(shown[next].did);
  }
  function vertical(direction) {
    const card = sheet.current();
    if (!card?.shown) return step(direction);
    const next = sheet.neighbour(card, direction);
    if (next) sheet.focusCard(next.did);
  }

  const keys = {
    ArrowRight: () => step(1), j: () => step(1),
    ArrowLeft: () => step(-1), k: () => step(-1),
    ArrowDown: () => vertical(1), ArrowUp: () => vertical(-1),
    a: accept, c: clear, Delete: clear, u: undo, l: acceptLearned, L: acceptShownLearned, g: toggleGroup,
    t: () => nameInput.focus(),
    '/': () => $('filter').focus(),
  };
  data.categories.forEach((name, index) => { keys[keyOf(index)] = () => pick(name); });

  const typing = target => target.matches('input, select, textarea');
  document.addEventListener('keydown', event => {
    // Escape leaves a text box (keeping its text: a search box would clear
    // itself) for the selected card, or for the first card the filter shows
    // when that one is hidden.
    if (event.key === 'Escape' && typing(event.target)) {
      event.preventDefault();
      event.target.blur();
      if (sheet.current()?.shown) backToCard();
      else step(1);
      return;
    }
    if (typing(event.target) || event.ctrlKey || event.metaKey || event.altKey) return;
    const action = keys[event.key];
    if (!action) return;
    event.preventDefault();
    action();
  });

  $('review-confidence').value = data.learning.table_confidence;
  $('review-confidence').addEventListener('keydown', event => {
    if (event.key === 'Enter') acceptShownLearned();
  });
  document.addEventListener('sheet:focus', showCurrent);
  document.addEventListener('sheet:learning', showCurrent);
  showPending();
  refreshKnown();
})();

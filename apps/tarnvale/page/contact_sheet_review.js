// Review on the contact sheet: the panel for the selected card (pick a
// category, accept the suggestion, clear the override, undo the edit), the
// keys that do all of it without a mouse, the count of pending edits, the
// merged table's download and the discarding of the edits.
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
    if (row.error !== undefined) parts.push(`error: ${row.error}`);
    const did = document.createElement('b');
    did.textContent = row.did;
    $('review-card').replaceChildren(did, parts.join(' · '));
    const final = sheet.pendingFinal(card);
    for (const button of categoryButtons.children) button.setAttribute('aria-pressed', button.dataset.category === final);
    $('review-accept').disabled = !row.suggested;
    $('review-clear').disabled = !row.override && !edit?.category;
    $('review-revert').disabled = !edit;
  }

  function showPending() {
    const n = edits.count;
    $('pending').textContent = n === 0 ? 'no pending edits' : `${n} pending ${n === 1 ? 'edit' : 'edits'}` +
                                                             (edits.kept ? '' : ' (this browser does not keep them)');
    $('discard').disabled = n === 0;
    document.body.dataset.pendingEdits = n;
  }

  // Every change of a card's review state goes through here.
  function changed(card) {
    sheet.refreshCard(card);
    if (!card.shown || $('state').value === 'edited') sheet.applyFilter();
    showCurrent();
    showPending();
    refreshKnown();
    document.dispatchEvent(new CustomEvent('sheet:edit', { detail: { did: card.did } }));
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
    changed(card);
  }

  const pick = category => withCard(card => edits.set(card.did, category));
  const accept = () => withCard(card => {
    if (card.row.suggested) edits.set(card.did, card.row.suggested);
    else say('this card has no suggestion');
  });
  const clear = () => withCard(card => edits.clear(card.did));
  const revert = () => withCard(card => edits.revert(card.did));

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
  for (const [id, action] of [['review-accept', accept], ['review-clear', clear], ['review-revert', revert]]) {
    $(id).addEventListener('click', () => { action(); backToCard(); });
  }
  $('review-set').addEventListener('click', () => { if (pickTyped()) backToCard(); });
  nameInput.addEventListener('keydown', event => {
    if (event.key === 'Enter' && pickTyped()) backToCard();
  });

  // The merged table as a download named like the given table.
  $('download').addEventListener('click', () => {
    const noteFor = (did, category) => {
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
    for (const did of touched) sheet.refreshCard(sheet.card(did));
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
    a: accept, c: clear, Delete: clear, u: revert,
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

  document.addEventListener('sheet:focus', showCurrent);
  showPending();
  refreshKnown();
})();

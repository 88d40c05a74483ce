// The contact sheet: sections and cards drawn from the survey's data, the
// filter (text and state, kept in the address), the thumbnail check, and the
// page's interface for the parts that build on it:
//   contactSheet.cards            every card in page order: {did, row, section, element, shown}
//   contactSheet.card(did)        one card, or undefined
//   contactSheet.focusCard(did)   the one way a card is selected: focus, scroll, 'sheet:focus'
//   contactSheet.current()        the selected card, or null
//   contactSheet.refreshCard(c)   redraws a card's caption after its review state changed
//   contactSheet.applyFilter()    narrows the cards again; 'sheet:filter' follows
// Events are dispatched on document with the card's did in event.detail.
(() => {
  'use strict';
  const sheet = (globalThis.contactSheet ??= {});
  const data = JSON.parse(document.getElementById('sheet-data').textContent);
  sheet.data = data;

  const $ = id => document.getElementById(id);
  const main = $('sections');
  const filter = $('filter');
  const stateFilter = $('state');
  const status = $('status');

  const escapeHtml = text => String(text).replace(/[&<>"']/g, c => `&#${c.charCodeAt(0)};`);
  const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

  const overrides = {};
  for (const line of data.table.lines) if (line.did) overrides[line.did] = line.category;
  const cardsByDid = new Map();
  const knownCard = (did, edit) => cardsByDid.has(did) &&
      (edit.clear === true || (typeof edit.category === 'string' && !sheet.table.categoryProblem(edit.category, [])));
  let storage = null;
  try { storage = globalThis.localStorage ?? null; } catch { /* storage switched off */ }
  const edits = new sheet.EditStore(storage, data.key, overrides, knownCard);
  sheet.edits = edits;

  // The category a card ends with once its pending edit is written.
  function pendingFinal(card) {
    const edit = edits.get(card.did);
    if (!edit) return card.row.override ?? card.row.category ?? null;
    return edit.clear ? card.row.category ?? null : edit.category;
  }
  sheet.pendingFinal = pendingFinal;

  function verdictHtml(row) {
    if (!row.override) return row.category ? `<div class="verdict">${escapeHtml(row.category)}</div>` : '';
    if (row.override === row.category) {
      return `<div class="verdict">${escapeHtml(row.category)} <span class="note">override agrees</span></div>`;
    }
    const from = row.category ? `<span class="heuristic">${escapeHtml(row.category)}</span> → ` : '';
    return `<div class="verdict">${from}<b>${escapeHtml(row.override)}</b> <span class="tag">override</span></div>`;
  }

  function editHtml(card) {
    const edit = edits.get(card.did);
    if (!edit) return '';
    return `<div class="edit">edited: ${edit.clear ? 'override cleared' : '→ ' + escapeHtml(edit.category)}</div>`;
  }

  function useHtml(row) {
    if (row.refs === undefined) return '';
    if (row.refs === 0) return '<div class="use">not used</div>';
    return `<div class="use">${plural(row.refs, 'ref', 'refs')} in ${plural(row.landblocks, 'landblock', 'landblocks')}</div>`;
  }

  function thumbHtml(row) {
    if (row.thumb) {
      return `<div class="thumb"><img loading="lazy" decoding="async" alt="" src="${escapeHtml(data.thumbs)}/${row.did}.png"></div>`;
    }
    return `<div class="thumb"><span class="none">${row.error === undefined ? 'empty image' : 'no image'}</span></div>`;
  }

  function captionHtml(card) {
    const row = card.row;
    const meta = row.format ? `<div class="meta">${escapeHtml(row.format)} · ${row.width}×${row.height}</div>` : '';
    const suggestion = row.suggestion ? `<div class="suggestion">→ ${escapeHtml(row.suggestion)}</div>` : '';
    const error = row.error !== undefined ? `<div class="error">${escapeHtml(row.error)}</div>` : '';
    return `<div class="did">${row.did}</div>${meta}${useHtml(row)}${verdictHtml(row)}${suggestion}${error}${editHtml(card)}`;
  }

  function cardClasses(card) {
    const row = card.row;
    return ['card', row.suggestion && 'suggested', row.error !== undefined && 'failed',
            row.override && row.override !== row.category && 'overridden', edits.get(card.did) && 'edited']
        .filter(Boolean).join(' ');
  }

  function cardHtml(card) {
    return `<figure class="${cardClasses(card)}" data-did="${card.did}" data-category="${escapeHtml(card.section.name)}" ` +
           `tabindex="-1">${thumbHtml(card.row)}<figcaption>${captionHtml(card)}</figcaption></figure>`;
  }

  // The text the filter looks in: identifier, every category the card has.
  function searchText(card) {
    const row = card.row;
    const edit = edits.get(card.did);
    return [row.did, row.category, row.override, card.section.name, edit?.category].filter(Boolean).join(' ').toLowerCase();
  }

  // Sections and cards, each section's cards parsed in one go.
  const sections = [];
  const cards = [];
  sheet.cards = cards;
  data.sections.forEach((section, index) => {
    const element = document.createElement('section');
    element.id = `section-${index}`;
    element.dataset.category = section.failed ? '' : section.name;
    element.dataset.count = section.cards.length;
    if (section.failed) element.classList.add('failed');
    const entry = { name: section.name, element, cards: [] };
    for (const row of section.cards) {
      const card = { did: row.did, row, section: entry, element: null, shown: true, search: '' };
      card.search = searchText(card);
      entry.cards.push(card);
      cards.push(card);
      cardsByDid.set(card.did, card);
    }
    element.innerHTML = `<h2>${escapeHtml(section.name)} <span class="count">${section.cards.length}</span></h2>` +
                        `<div class="cards">${entry.cards.map(cardHtml).join('')}</div>`;
    element.querySelectorAll('.card').forEach((figure, i) => { entry.cards[i].element = figure; });
    entry.count = element.querySelector('.count');
    sections.push(entry);
  });
  for (const entry of sections) main.append(entry.element);
  performance.mark('contact-sheet-drawn');
  $('sections-nav').innerHTML = sections.map((s, i) =>
      `<a href="#section-${i}" data-section="${i}">${escapeHtml(s.name)} ${s.cards.length}</a>`).join('');

  const suggested = cards.filter(card => card.row.suggestion).length;
  $('totals').textContent = `${plural(cards.length, 'surface', 'surfaces')}, ${suggested} with a suggestion`;

  sheet.card = did => cardsByDid.get(did);
  sheet.refreshCard = card => {
    card.element.className = cardClasses(card);
    if (card === currentCard) card.element.classList.add('current');
    card.element.querySelector('figcaption').innerHTML = captionHtml(card);
    card.search = searchText(card);
  };

  // What the state filter keeps.
  const states = {
    '': () => true,
    suggestion: card => Boolean(card.row.suggestion),
    overridden: card => Boolean(card.row.override),
    edited: card => Boolean(edits.get(card.did)),
  };

  // Narrows the cards to those whose identifier or category holds the text
  // and that are in the chosen state. Only cards that change are touched.
  function applyFilter() {
    const query = filter.value.trim().toLowerCase();
    const inState = states[stateFilter.value] ?? states[''];
    const narrowed = query !== '' || stateFilter.value !== '';
    let shown = 0;
    for (const section of sections) {
      let visible = 0;
      for (const card of section.cards) {
        const match = (!query || card.search.includes(query)) && inState(card);
        if (match !== card.shown) {
          card.shown = match;
          card.element.classList.toggle('hidden', !match);
        }
        visible += match;
      }
      section.count.textContent = narrowed ? `${visible} of ${section.cards.length}` : section.cards.length;
      section.element.classList.toggle('hidden', visible === 0);
      shown += visible;
    }
    status.dataset.shown = shown;
    report();
    document.dispatchEvent(new CustomEvent('sheet:filter', { detail: { shown } }));
  }
  sheet.applyFilter = applyFilter;
  sheet.isShown = did => cardsByDid.get(did)?.shown ?? false;
  sheet.shownCards = () => cards.filter(card => card.shown);

  // Thumbnails load as they come near the view (loading="lazy"); the page
  // counts those that loaded and those that failed, so a moved or missing
  // one shows.
  let thumbsLoaded = 0;
  let thumbsMissing = 0;
  const thumbsTotal = cards.filter(card => card.row.thumb).length;
  function report() {
    document.body.dataset.thumbsLoaded = thumbsLoaded;
    document.body.dataset.thumbsTotal = thumbsTotal;
    document.body.dataset.thumbsMissing = thumbsMissing;
    status.textContent = `${status.dataset.shown} of ${cards.length} surfaces shown` +
                         (thumbsMissing > 0 ? `, ${plural(thumbsMissing, 'thumbnail', 'thumbnails')} missing` : '');
  }
  main.addEventListener('load', event => {
    if (event.target.tagName === 'IMG') { ++thumbsLoaded; report(); }
  }, true);
  main.addEventListener('error', event => {
    if (event.target.tagName !== 'IMG') return;
    ++thumbsMissing;
    event.target.closest('.card').classList.add('no-thumb');
    report();
  }, true);

  // Selection: one card at a time, the only one reachable by Tab.
  let currentCard = null;
  sheet.current = () => currentCard;
  sheet.focusCard = (did, { scroll = true } = {}) => {
    const card = cardsByDid.get(did);
    if (!card) return null;
    if (!card.shown) {
      filter.value = '';
      stateFilter.value = '';
      toAddress();
      applyFilter();
    }
    if (currentCard && currentCard !== card) {
      currentCard.element.classList.remove('current');
      currentCard.element.tabIndex = -1;
    }
    currentCard = card;
    card.element.classList.add('current');
    card.element.tabIndex = 0;
    card.element.focus({ preventScroll: true });
    if (scroll) card.element.scrollIntoView({ block: 'nearest' });
    document.dispatchEvent(new CustomEvent('sheet:focus', { detail: { did } }));
    return card;
  };
  main.addEventListener('click', event => {
    const figure = event.target.closest('.card');
    if (figure) sheet.focusCard(figure.dataset.did, { scroll: false });
  });
  $('sections-nav').addEventListener('click', event => {
    const link = event.target.closest('a[data-section]');
    if (!link) return;
    event.preventDefault();
    sections[Number(link.dataset.section)].element.scrollIntoView();
  });

  // The filter lives in the address too (index.html#q=Stone&state=edited),
  // so a narrowed sheet can be bookmarked or handed on.
  function toAddress() {
    const params = new URLSearchParams();
    if (filter.value) params.set('q', filter.value);
    if (stateFilter.value) params.set('state', stateFilter.value);
    const hash = params.toString().replaceAll('+', '%20');
    history.replaceState(null, '', hash ? `#${hash}` : location.pathname);
  }
  function fromAddress() {
    const params = new URLSearchParams(location.hash.slice(1));
    filter.value = params.get('q') ?? '';
    stateFilter.value = params.get('state') in states ? params.get('state') : '';
    applyFilter();
  }
  for (const control of [filter, stateFilter]) {
    control.addEventListener('input', () => { toAddress(); applyFilter(); });
  }
  window.addEventListener('hashchange', fromAddress);
  fromAddress();
})();

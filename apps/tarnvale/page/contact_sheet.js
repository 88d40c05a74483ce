// The contact sheet: sections and cards drawn from the survey's data, the
// filter (text and state, kept in the address), the thumbnail check, and the
// page's interface for the parts that build on it:
//   contactSheet.cards              every card in page order: {did, row, section, shown, element}
//   contactSheet.card(did)          one card, or undefined
//   contactSheet.shownCards()       the cards the filter keeps, in page order
//   contactSheet.isShown(did)       whether the filter keeps a card
//   contactSheet.focusCard(did)     the one way a card is selected: drawn, scrolled to, focused; 'sheet:focus'
//   contactSheet.current()          the selected card, or null
//   contactSheet.neighbour(c, dir)  the card above (-1) or below (+1) in the grid
//   contactSheet.refreshCard(c)     redraws a card after its review state changed
//   contactSheet.applyFilter({rank}) narrows the cards again (rank: order them again when the
//                                   order is "Most likely wrong first"); 'sheet:filter' follows
//   contactSheet.decisionOf(did)    the category a surface is decided as (the table's, or the
//                                   review's edit), or null
//   contactSheet.decided()          every decision: Map did -> category
//   contactSheet.live               the review's learning (see contact_sheet_learning.js), from
//                                   the time the look-alikes are loaded (contact_sheet_look_alikes.js)
//   contactSheet.learnedOf(did)     what a surface learns, or null (also before the learning starts)
//   contactSheet.learningStarted(live, problem)  the learning is there: the cards show it;
//                                   'sheet:learning' follows
//   contactSheet.decisionsChanged(dids)  learns again from the changed decisions and redraws
//                                   the cards that show it; returns the identifiers it touched
//   contactSheet.targets(card)      the surfaces a decision on a card applies to: every member
//                                   of a closed group, else the card's own
//   contactSheet.toggleGroup(card)  opens or closes the group of a card
// Events are dispatched on document, a card's did in event.detail.
//
// Surfaces with the very same picture form a group, shown as one card (the
// lowest identifier's) with the group's size; a decision on it is a decision
// on every member. Opened, the group shows every member as a card of its own,
// to be decided apart.
//
// A client's archive has thousands of surfaces, so only the cards near the
// view are in the page: every card has the same size, which places each one
// by arithmetic, and scrolling draws the rows that come into view. A card's
// element (null until it is first drawn) is kept for when it comes back.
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

  // Sizes of the grid; the style sheet gives cards and headings the same.
  const kCard = { width: 170, height: 312, gap: 10 };
  const kHeading = 44;
  const kDrawMargin = 320;  // pixels drawn beyond the view, so that scrolling finds cards there

  const { escapeHtml, idValue } = sheet.common;
  const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

  const overrides = {};
  for (const line of data.table.lines) if (line.did) overrides[line.did] = line.category;
  const surveyed = new Set(data.sections.flatMap(section => section.cards.map(row => row.did)));
  const fitsSurvey = (did, edit) => surveyed.has(did) &&
      (edit.clear === true || (typeof edit.category === 'string' && !sheet.table.categoryProblem(edit.category, data.names)));
  let storage = null;
  try { storage = globalThis.localStorage ?? null; } catch { /* storage switched off */ }
  const edits = new sheet.EditStore(storage, data.key, overrides, fitsSurvey);
  sheet.edits = edits;

  // What is decided: the table's overrides and the review's edits, a cleared
  // override deciding nothing. Every other surface learns from it.
  function decisionOf(did) {
    const edit = edits.get(did);
    if (edit) return edit.clear ? null : edit.category;
    return overrides[did] ?? null;
  }
  sheet.decisionOf = decisionOf;
  sheet.decided = () => {
    const decided = new Map();
    for (const did of new Set([...Object.keys(overrides), ...Object.keys(edits.all())])) {
      if (decisionOf(did) !== null) decided.set(did, decisionOf(did));
    }
    return decided;
  };
  // The learning starts once the look-alikes are loaded; nothing is learned before.
  const learnedOf = did => sheet.live?.learnedOf(did) ?? null;
  sheet.learnedOf = learnedOf;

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

  // The proposal: the learned suggestion, or else the material model's
  // category where it differs from the card's.
  function learnedHtml(card) {
    const learned = learnedOf(card.did);
    if (!learned) return modelHtml(card);
    const agrees = learned.category === pendingFinal(card);
    const from = learned.from ?? 'the model';
    return `<div class="learned${agrees ? ' agrees' : ''}" title="learned from ${from}` +
           `${agrees ? ', as the card is' : ''}; l accepts it">learned ${escapeHtml(learned.category)} ` +
           `${learned.confidence.toFixed(2)} <span class="from">from ${from}</span></div>`;
  }

  function modelHtml(card) {
    const { model, model_confidence: confidence } = card.row;
    if (!model || model === pendingFinal(card)) return '';
    return `<div class="model-proposal" title="the material model's category; l accepts it">model ` +
           `${escapeHtml(model)} ${confidence.toFixed(2)}</div>`;
  }

  // A group's card tells its size and opens the group; opened, each member
  // tells which group it belongs to. A closed group whose members end in
  // different categories says so.
  function groupHtml(card) {
    const row = card.row;
    if (!(row.group_size > 1)) return '';
    const open = openGroups.has(row.group);
    const label = open ? (row.group === row.did ? `group of ${row.group_size}, open` : `in group ${row.group}`)
                       : `×${row.group_size} identical`;
    const button = `<button type="button" class="group-toggle" data-group="${row.group}" tabindex="-1" ` +
                   `title="${open ? 'close' : 'open'} the group (g)">${escapeHtml(label)}</button>`;
    const finals = open ? [] : new Set(card.members.map(member => pendingFinal(member)));
    return `<div class="group">${button}${finals.size > 1 ? ' <span class="mixed">members differ</span>' : ''}</div>`;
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
    if (row.thumb) return `<div class="thumb"><img decoding="async" alt="" data-src="${escapeHtml(data.thumbs)}/${row.did}.png"></div>`;
    return `<div class="thumb"><span class="none">${row.error === undefined ? 'empty image' : 'no image'}</span></div>`;
  }

  // Long texts are cut to a few lines on the card; the title and the review
  // panel show them whole.
  function captionHtml(card) {
    const row = card.row;
    const meta = row.format ? `<div class="meta">${escapeHtml(row.format)} · ${row.width}×${row.height}</div>` : '';
    const suggestion = row.suggestion
        ? `<div class="suggestion" title="${escapeHtml(row.suggestion)}">→ ${escapeHtml(row.suggestion)}</div>` : '';
    const error = row.error !== undefined ? `<div class="error" title="${escapeHtml(row.error)}">${escapeHtml(row.error)}</div>` : '';
    return `<div class="did">${row.did}</div>${sheet.badgeHtml?.(card) ?? ''}${groupHtml(card)}${meta}${useHtml(row)}${verdictHtml(row)}` +
           `${learnedHtml(card)}${suggestion}${error}${editHtml(card)}`;
  }

  function cardClasses(card) {
    const row = card.row;
    return ['card', row.suggestion && 'suggested', row.error !== undefined && 'failed', isGroupCard(card) && 'group-card',
            row.override && row.override !== row.category && 'overridden', edits.get(card.did) && 'edited',
            card.thumbMissing && 'no-thumb', card === currentCard && 'current']
        .filter(Boolean).join(' ');
  }

  function createElement(card) {
    const figure = document.createElement('figure');
    figure.className = cardClasses(card);
    figure.dataset.did = card.did;
    figure.dataset.category = card.section.failed ? 'Failed' : card.section.name;
    figure.tabIndex = -1;
    figure.innerHTML = `${thumbHtml(card.row)}<figcaption>${captionHtml(card)}</figcaption>`;
    return figure;
  }

  // The text the filter looks in: identifier, every category the card has.
  // Made when the filter first needs it, and again after an edit.
  function searchText(card) {
    const row = card.row;
    const edit = edits.get(card.did);
    const section = card.section.failed ? 'failed' : card.section.name;
    const members = isGroupCard(card) ? card.members.map(member => member.did) : [];
    return [row.did, ...members, row.category, row.override, section, edit?.category].filter(Boolean).join(' ').toLowerCase();
  }

  // A review order ("Most likely wrong first", "Most certain first") is a
  // section of its own above the category sections, which it empties while
  // it is chosen.
  const orderSection = (() => {
    const element = document.createElement('section');
    element.id = 'section-order';
    element.className = 'order hidden';
    element.innerHTML = '<h2>Most likely wrong first <span class="count"></span></h2><div class="cards"></div>';
    main.append(element);
    return { name: 'Most likely wrong first', failed: false, element, count: element.querySelector('.count'),
             grid: element.querySelector('.cards'), cards: [], shown: [], top: 0, height: 0 };
  })();
  const orderMenu = $('order');

  const sections = [];
  const cards = [];
  const cardsByDid = new Map();
  sheet.cards = cards;
  data.sections.forEach((section, index) => {
    const element = document.createElement('section');
    element.id = `section-${index}`;
    element.dataset.category = section.failed ? '' : section.name;
    element.dataset.count = section.cards.length;
    if (section.failed) element.classList.add('failed');
    element.innerHTML = `<h2>${escapeHtml(section.name)} <span class="count">${section.cards.length}</span></h2>` +
                        '<div class="cards"></div>';
    const entry = { name: section.name, failed: section.failed, element, count: element.querySelector('.count'),
                    grid: element.querySelector('.cards'), cards: [], shown: [], top: 0, height: 0 };
    for (const row of section.cards) {
      const card = { did: row.did, row, section: entry, place: entry, element: null, shown: true, search: null,
                     thumbMissing: false };
      entry.cards.push(card);
      cards.push(card);
      cardsByDid.set(card.did, card);
    }
    sections.push(entry);
    main.append(element);
  });
  // Groups: a member's card knows its group's card, the group's card its
  // members (itself first). Closed groups show their first member's card only.
  const openGroups = new Set();
  for (const card of cards) card.members = [card];
  for (const card of cards) {
    const group = card.row.group;
    if (group === undefined || group === card.did || !cardsByDid.has(group)) continue;
    card.lead = cardsByDid.get(group);
    card.lead.members.push(card);
  }
  for (const card of cards) if (card.members.length > 1) card.members.sort((a, b) => idValue(a.did) - idValue(b.did));
  const isGroupCard = card => card.members.length > 1 && !openGroups.has(card.did);
  const hiddenInGroup = card => card.lead !== undefined && !openGroups.has(card.lead.did);
  sheet.targets = card => (isGroupCard(card) ? card.members.map(member => member.did) : [card.did]);

  const placed = [orderSection, ...sections];  // every section, in page order
  $('sections-nav').innerHTML = sections.map((s, i) =>
      `<a href="#section-${i}" data-section="${i}">${escapeHtml(s.name)} ${s.cards.length}</a>`).join('');
  const suggested = cards.filter(card => card.row.suggestion).length;
  const groupCards = cards.filter(card => card.lead === undefined).length;
  $('totals').textContent = `${plural(cards.length, 'surface', 'surfaces')}` +
                            (groupCards < cards.length ? ` on ${plural(groupCards, 'card', 'cards')}` : '') +
                            `, ${suggested} with a suggestion`;
  sheet.card = did => cardsByDid.get(did);

  // Layout: the cards per row follow the page's width; each section is its
  // heading and as many rows as its shown cards need.
  let perRow = 1;
  const rowHeight = kCard.height + kCard.gap;
  function layout() {
    perRow = Math.max(1, Math.floor((main.clientWidth + kCard.gap) / (kCard.width + kCard.gap)));
    let top = 0;
    for (const section of placed) {
      const rows = Math.ceil(section.shown.length / perRow);
      section.top = top;
      section.height = rows === 0 ? 0 : kHeading + rows * rowHeight;
      section.element.style.top = `${top}px`;
      section.element.style.height = `${section.height}px`;
      section.element.classList.toggle('hidden', rows === 0);
      top += section.height;
    }
    main.style.height = `${top}px`;
  }

  // Where a shown card's top sits, from the top of the sheet.
  const cardTop = card => card.place.top + kHeading + Math.floor(card.place.shown.indexOf(card) / perRow) * rowHeight;

  // Draws the rows near the view and takes out the cards that left it.
  let drawn = new Set();
  function draw() {
    const origin = main.getBoundingClientRect().top;
    const from = -origin - kDrawMargin;
    const to = innerHeight - origin + kDrawMargin;
    const wanted = new Set();
    for (const section of placed) {
      if (section.height === 0 || section.top + section.height < from || section.top > to) continue;
      const firstRow = Math.max(0, Math.floor((from - section.top - kHeading) / rowHeight));
      const lastRow = Math.floor((to - section.top - kHeading) / rowHeight);
      const end = Math.min(section.shown.length, (lastRow + 1) * perRow);
      for (let i = firstRow * perRow; i < end; ++i) {
        const card = section.shown[i];
        card.element ??= createElement(card);
        card.element.style.left = `${(i % perRow) * (kCard.width + kCard.gap)}px`;
        card.element.style.top = `${Math.floor(i / perRow) * rowHeight}px`;
        if (card.element.parentNode !== section.grid) section.grid.append(card.element);
        wanted.add(card);
      }
    }
    for (const card of drawn) if (!wanted.has(card)) card.element.remove();
    drawn = wanted;
    loadThumbsSoon();
  }

  // New cards show their thumbnails from the frame after the one that draws
  // them, so that loading images never holds back the answer to a key.
  let thumbsPending = false;
  function loadThumbsSoon() {
    if (thumbsPending) return;
    thumbsPending = true;
    requestAnimationFrame(() => setTimeout(() => {
      thumbsPending = false;
      for (const card of drawn) {
        const img = card.element.querySelector('img[data-src]');
        if (img) {
          img.src = img.dataset.src;
          img.removeAttribute('data-src');
        }
      }
    }));
  }
  let drawPending = false;
  function drawSoon() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(() => { drawPending = false; draw(); });
  }
  addEventListener('scroll', drawSoon, { passive: true });
  addEventListener('resize', () => { layout(); draw(); });

  sheet.refreshCard = card => {
    card.search = null;
    if (!card.element) return;
    card.element.className = cardClasses(card);
    card.element.querySelector('figcaption').innerHTML = captionHtml(card);
  };

  // After decisions change: every surface whose group or similar list holds
  // a changed one learns again, and the drawn cards among them (and their
  // groups' cards) are written again, in the same frame.
  sheet.decisionsChanged = dids => {
    const touched = sheet.live?.decide(dids.map(did => [did, decisionOf(did)])) ?? new Set(dids);
    const redraw = new Set();
    for (const did of touched) {
      const card = cardsByDid.get(did);
      if (!card) continue;
      redraw.add(card);
      if (card.lead) redraw.add(card.lead);
    }
    for (const card of redraw) sheet.refreshCard(card);
    return touched;
  };

  // The learning has started (see contact_sheet_look_alikes.js): the cards
  // drawn show what they learn, and a filter or an order that asks for the
  // learning is applied again. problem: why it learns from twins alone, or null.
  let learningProblem = null;
  sheet.learningStarted = (live, problem) => {
    sheet.live = live;
    learningProblem = problem;
    for (const card of cards) if (card.element) sheet.refreshCard(card);
    if (stateFilter.value === 'learned' || orderMenu.value !== '') applyFilter({ rank: true });
    else report();
    document.dispatchEvent(new CustomEvent('sheet:learning'));
  };

  sheet.toggleGroup = card => {
    const lead = card.lead ?? card;
    if (lead.members.length < 2) return;
    if (openGroups.has(lead.did)) openGroups.delete(lead.did);
    else openGroups.add(lead.did);
    for (const member of lead.members) sheet.refreshCard(member);
    applyFilter();
    if (currentCard && hiddenInGroup(currentCard)) sheet.focusCard(lead.did);
    document.dispatchEvent(new CustomEvent('sheet:group', { detail: { did: lead.did, open: openGroups.has(lead.did) } }));
  };
  sheet.groupOpen = card => openGroups.has((card.lead ?? card).did);

  // What the state filter keeps.
  const states = {
    '': () => true,
    suggestion: card => Boolean(card.row.suggestion),
    learned: card => learnedOf(card.did) !== null,
    overridden: card => Boolean(card.row.override),
    edited: card => sheet.targets(card).some(did => edits.get(did)),  // a group's card: any member
  };
  sheet.states = states;  // later scripts may add states of their own

  // The review order's ranks, made when the order is chosen and when the
  // filter changes, not after each decision: the cards stay where the
  // reviewer is walking.
  let ranked = [];
  function rank() {
    const byCard = cards.filter(card => card.lead === undefined).map(card => {
      const refs = card.row.refs === undefined ? undefined
          : card.members.reduce((sum, member) => sum + member.row.refs, 0);
      return { did: card.did, category: card.row.category ?? null, suggested: card.row.suggested ?? null,
               final: pendingFinal(card), decided: decisionOf(card.did) !== null, learned: learnedOf(card.did),
               similar: card.row.similar, refs, model_confidence: card.row.model_confidence ?? null };
    });
    ranked = sheet.learning.reviewOrder(byCard, data.learning, orderMenu.value).map(({ did }) => cardsByDid.get(did));
  }

  // Narrows the cards to those whose identifier or category holds the text
  // and that are in the chosen state; a closed group shows its card only.
  let shownCards = cards;
  function applyFilter({ rank: rankAgain = false } = {}) {
    const query = filter.value.trim().toLowerCase();
    const inState = states[stateFilter.value] ?? states[''];
    const narrowed = query !== '' || stateFilter.value !== '';
    const ordered = orderMenu.value !== '';
    if (ordered) {
      orderSection.name = orderMenu.selectedOptions[0].text;
      orderSection.element.querySelector('h2').firstChild.textContent = `${orderSection.name} `;
    }
    for (const card of cards) {
      card.shown = !hiddenInGroup(card) && (!query || (card.search ??= searchText(card)).includes(query)) && inState(card);
      card.place = ordered ? orderSection : card.section;
    }
    for (const section of sections) {
      section.shown = ordered ? [] : section.cards.filter(card => card.shown);
      section.count.textContent = narrowed ? `${section.shown.length} of ${section.cards.length}` : section.cards.length;
    }
    if (ordered && (rankAgain || ranked.length === 0)) rank();
    // A group's card ranks for the group; opened, its members follow it.
    orderSection.shown = ordered ? ranked.flatMap(card => (openGroups.has(card.did) ? card.members : [card]))
                                           .filter(card => card.shown) : [];
    orderSection.count.textContent = `${orderSection.shown.length}`;
    shownCards = placed.flatMap(section => section.shown);
    layout();
    draw();
    drawSoon();  // again once the browser has fitted the scroll position to the new height
    status.dataset.shown = shownCards.length;
    report();
    document.dispatchEvent(new CustomEvent('sheet:filter', { detail: { shown: shownCards.length } }));
  }
  sheet.applyFilter = applyFilter;
  sheet.isShown = did => cardsByDid.get(did)?.shown ?? false;
  sheet.shownCards = () => shownCards;

  // The card above or below in the grid: the same column of the next row,
  // which may be the nearest row of the next section.
  sheet.neighbour = (card, direction) => {
    const section = card.place;
    const index = section.shown.indexOf(card);
    const column = index % perRow;
    const target = index + direction * perRow;
    if (target >= 0 && target < section.shown.length) return section.shown[target];
    const lastRowStart = Math.floor((section.shown.length - 1) / perRow) * perRow;
    if (direction > 0 && index < lastRowStart) return section.shown.at(-1);
    const others = direction > 0 ? placed.slice(placed.indexOf(section) + 1)
                                 : placed.slice(0, placed.indexOf(section)).reverse();
    const next = others.find(other => other.shown.length > 0);
    if (!next) return null;
    const start = direction > 0 ? 0 : Math.floor((next.shown.length - 1) / perRow) * perRow;
    return next.shown[Math.min(start + column, next.shown.length - 1)];
  };

  // The page counts the thumbnails that loaded and those that failed, so a
  // moved or missing one shows.
  let thumbsLoaded = 0;
  let thumbsMissing = 0;
  const thumbsTotal = cards.filter(card => card.row.thumb).length;
  function report() {
    document.body.dataset.thumbsLoaded = thumbsLoaded;
    document.body.dataset.thumbsTotal = thumbsTotal;
    document.body.dataset.thumbsMissing = thumbsMissing;
    status.textContent = `${status.dataset.shown} of ${cards.length} surfaces shown` +
                         (thumbsMissing > 0 ? `, ${plural(thumbsMissing, 'thumbnail', 'thumbnails')} missing` : '') +
                         (learningProblem ? `; ${learningProblem}` : '');
  }
  main.addEventListener('load', event => {
    if (event.target.tagName === 'IMG') { ++thumbsLoaded; report(); }
  }, true);
  main.addEventListener('error', event => {
    if (event.target.tagName !== 'IMG') return;
    ++thumbsMissing;
    const card = cardsByDid.get(event.target.closest('.card').dataset.did);
    card.thumbMissing = true;
    card.element.classList.add('no-thumb');
    report();
  }, true);

  // Scrolls the least that brings a card between the sticky header and the
  // review panel.
  function scrollTo(card) {
    const top = main.getBoundingClientRect().top + cardTop(card);
    const above = $('review').getBoundingClientRect().top;
    const below = document.querySelector('header').getBoundingClientRect().bottom;
    if (top < below + kCard.gap) scrollBy(0, top - below - kCard.gap);
    else if (top + kCard.height > above - kCard.gap) scrollBy(0, top + kCard.height - above + kCard.gap);
    draw();
  }

  // Selection: one card at a time, the only one reachable by Tab. A card the
  // filter hides is shown by clearing the filter first.
  let currentCard = null;
  sheet.current = () => currentCard;
  sheet.focusCard = (did, { scroll = true } = {}) => {
    const card = cardsByDid.get(did);
    if (!card) return null;
    if (hiddenInGroup(card)) {
      openGroups.add(card.lead.did);
      for (const member of card.lead.members) sheet.refreshCard(member);
      applyFilter();
    }
    if (!card.shown) {
      filter.value = '';
      stateFilter.value = '';
      toAddress();
      applyFilter({ rank: true });
    }
    const previous = currentCard;
    currentCard = card;
    if (previous?.element && previous !== card) {
      previous.element.classList.remove('current');
      previous.element.tabIndex = -1;
    }
    if (scroll) scrollTo(card);
    card.element ??= createElement(card);
    card.element.classList.add('current');
    card.element.tabIndex = 0;
    card.element.focus({ preventScroll: true });
    document.dispatchEvent(new CustomEvent('sheet:focus', { detail: { did } }));
    return card;
  };
  main.addEventListener('click', event => {
    const figure = event.target.closest('.card');
    if (!figure) return;
    sheet.focusCard(figure.dataset.did, { scroll: false });
    if (event.target.closest('.group-toggle')) sheet.toggleGroup(cardsByDid.get(figure.dataset.did));
  });
  $('sections-nav').addEventListener('click', event => {
    const link = event.target.closest('a[data-section]');
    if (!link) return;
    event.preventDefault();
    const section = sections[Number(link.dataset.section)];
    const header = document.querySelector('header').getBoundingClientRect().bottom;
    scrollBy(0, main.getBoundingClientRect().top + section.top - header);
  });

  // The filter lives in the address too (index.html#q=Stone&state=edited),
  // so a narrowed sheet can be bookmarked or handed on, and a reload keeps it.
  function toAddress() {
    const params = new URLSearchParams();
    if (filter.value) params.set('q', filter.value);
    if (stateFilter.value) params.set('state', stateFilter.value);
    if (orderMenu.value) params.set('order', orderMenu.value);
    const hash = params.toString().replaceAll('+', '%20');
    history.replaceState(null, '', hash ? `#${hash}` : location.pathname);
  }
  function fromAddress() {
    const params = new URLSearchParams(location.hash.slice(1));
    filter.value = params.get('q') ?? '';
    stateFilter.value = params.get('state') in states ? params.get('state') : '';
    orderMenu.value = ['wrong', 'certain'].includes(params.get('order')) ? params.get('order') : '';
    applyFilter({ rank: true });
  }
  for (const control of [filter, stateFilter, orderMenu]) {
    control.addEventListener('input', () => { toAddress(); applyFilter({ rank: true }); });
  }
  addEventListener('hashchange', fromAddress);
  fromAddress();
  performance.mark('contact-sheet-drawn');
})();

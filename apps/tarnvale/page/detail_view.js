// The detail view: one surface larger, every statistic, what it learns and
// from whom, the surfaces that look like it as thumbnails (a click opens
// one), its group's members, its use with the five landblocks that use it
// most, and two world maps drawn in the page, the surface's references per
// landblock beside the whole world's. It opens
// from a card (a click on its picture, a double click, or Enter on the
// selected card), follows the selection while it is open, and closes with
// Esc or its close button.
//   contactSheet.detail.open(did), .close(), .shown() (the did shown, or null)
// Events on document: 'detail:open' (did in event.detail) and 'detail:close'.
//
// The maps need world.js beside the page (a survey with --cell-dat writes
// it). A page opened from disk may load a script but may not fetch a file,
// so it comes by a <script> element, added once the sheet has been drawn so
// that the first paint does not wait for it.
(() => {
  'use strict';
  const sheet = globalThis.contactSheet;
  const { data, worldMap } = sheet;
  const kWorldScript = 'world.js';
  const kTopLandblocks = 5;

  const { escapeHtml } = sheet.common;
  const plural = (n, one, many) => `${n.toLocaleString('en')} ${n === 1 ? one : many}`;

  const panel = document.createElement('aside');
  panel.id = 'detail';
  panel.setAttribute('aria-label', 'Surface details');
  panel.hidden = true;
  document.body.append(panel);

  // world.js: 'absent' without use counts, then 'loading', 'loaded' or 'failed'.
  // A survey with use counts gives every card its refs.
  const withUses = sheet.cards.some(card => card.row.refs !== undefined);
  let worldState = withUses ? 'loading' : 'absent';
  function loadWorld() {
    if (worldState !== 'loading' || document.getElementById('world-data')) return;
    const script = document.createElement('script');
    script.id = 'world-data';
    script.src = kWorldScript;
    script.onload = () => {
      worldState = globalThis.tarnvaleWorld ? 'loaded' : 'failed';
      performance.mark('world-data-loaded');
      render();
    };
    script.onerror = () => { worldState = 'failed'; render(); };
    document.head.append(script);
  }
  requestAnimationFrame(() => setTimeout(loadWorld, 0));

  // Statistics as the report prints them: hue to 0.1 degree, variance to six
  // decimals, the rest to four.
  function statisticText(name, value) {
    if (name === 'dominant_hue') return `${value.toFixed(1)}°`;
    return value.toFixed(name === 'luminance_variance' ? 6 : 4);
  }

  function statisticsHtml(row) {
    if (!row.stats) return '';
    const cells = data.statistics.map((name, i) =>
        `<tr><th>${escapeHtml(name)}</th><td>${statisticText(name, row.stats[i])}</td></tr>`);
    return `<table class="statistics">${cells.join('')}</table>`;
  }

  function pictureHtml(row) {
    if (!row.thumb) return `<div class="detail-picture"><span class="none">${row.error === undefined ? 'empty image' : 'no image'}</span></div>`;
    const own = `<div class="detail-picture"><img alt="" src="${escapeHtml(data.thumbs)}/${row.did}.png"></div>`;
    const before = sheet.baselinePictureHtml?.(row) ?? '';  // contact_sheet_changes.js, with a baseline
    return before ? `<div class="detail-pictures">${own}${before}</div>` : own;
  }

  // The surface's landblocks as flat pairs, and the five that use it most
  // (most references first, the lower landblock on a tie).
  const pairsOf = did => globalThis.tarnvaleWorld?.surfaces[did] ?? [];
  function topLandblocks(pairs) {
    const top = [];
    for (let i = 0; i < pairs.length; i += 2) top.push({ landblock: pairs[i], refs: pairs[i + 1] });
    top.sort((a, b) => b.refs - a.refs || a.landblock - b.landblock);
    return top.slice(0, kTopLandblocks);
  }

  // The similar surfaces, nearest first, each with its distance and the
  // category it ends with (a decided one marked as such).
  function similarHtml(row) {
    if (!row.similar?.length) return '';
    const items = [];
    sheet.learning.eachSimilar(row.similar, (did, distance) => items.push(similarButton(did, distance)));
    return `<h3>Looks like</h3><div class="similar-list">${items.join('')}</div>`;
  }

  function similarButton(did, distance) {
    const other = sheet.card(did);
    if (!other) return '';
    const decided = sheet.decisionOf(did);
    const category = decided ?? sheet.pendingFinal(other) ?? 'Failed';
    const picture = other.row.thumb ? `<img alt="" loading="lazy" src="${escapeHtml(data.thumbs)}/${did}.png">` : '';
    return `<button type="button" class="similar${decided ? ' decided' : ''}" data-did="${did}" ` +
           `title="${did}: ${escapeHtml(category)}${decided ? ', decided' : ''}; distance ${distance}">` +
           `<span class="similar-thumb">${picture}</span><span class="similar-did">${did.slice(-6)}</span>` +
           `<span class="similar-category">${escapeHtml(category)}</span>` +
           `<span class="similar-distance">${distance.toFixed(3)}</span></button>`;
  }

  function learnedHtml(card) {
    const learned = sheet.learnedOf(card.did);
    const decided = sheet.decisionOf(card.did);
    if (decided !== null) return `<p class="learned">decided: ${escapeHtml(decided)}</p>`;
    if (!sheet.live) return '<p class="detail-note">Loading the look-alikes…</p>';
    if (!learned) return '<p class="detail-note">Nothing learned yet: no decided twin or look-alike.</p>';
    if (learned.from === null) {
      return `<p class="learned">learned ${escapeHtml(learned.category)} ${learned.confidence.toFixed(2)} from the ` +
             'model, as the decisions so far have taught it</p>';
    }
    return `<p class="learned">learned ${escapeHtml(learned.category)} ${learned.confidence.toFixed(2)} from ` +
           `<button type="button" class="similar-link" data-did="${learned.from}">${learned.from}</button></p>`;
  }

  function groupHtml(card) {
    if (!(card.row.group_size > 1)) return '';
    const members = (card.lead ?? card).members.map(member =>
        `<button type="button" class="similar-link${member === card ? ' this' : ''}" data-did="${member.did}">${member.did}</button>`);
    return `<p class="group-members">The same picture as: ${members.join(' ')}</p>`;
  }

  function useHtml(row) {
    if (worldState === 'absent') return '<p class="detail-note">Use counts and world maps come with a survey run with --cell-dat.</p>';
    const counts = row.refs === 0 ? 'not used in any landblock'
                                   : `${plural(row.refs, 'reference', 'references')} in ${plural(row.landblocks, 'landblock', 'landblocks')}`;
    if (worldState === 'loading') return `<p>${counts}</p><p class="detail-note">Loading the world's data…</p>`;
    if (worldState === 'failed') {
      return `<p>${counts}</p><p class="detail-note">${kWorldScript} could not be loaded: the maps need it beside the page.</p>`;
    }
    const top = topLandblocks(pairsOf(row.did));
    const list = top.map(t => `<li><span class="landblock">${worldMap.hexLandblock(t.landblock)}</span> ${plural(t.refs, 'ref', 'refs')}</li>`);
    return `<p>${counts}</p>` + (top.length ? `<ol class="top-landblocks">${list.join('')}</ol>` : '') +
           '<div class="detail-maps">' +
           '<figure><canvas class="world-map" data-map="surface"></canvas><figcaption data-caption="surface"></figcaption></figure>' +
           '<figure><canvas class="world-map" data-map="world"></canvas><figcaption data-caption="world"></figcaption></figure>' +
           '</div><div class="map-legend"><span>1</span><span class="ramp"></span><span>largest</span></div>' +
           '<div class="map-hover" aria-live="polite"></div>';
  }

  function scaleText(what, top) {
    if (top.refs === 0) return `${what}: no references`;
    return `${what}: largest ${plural(top.refs, 'reference', 'references')} in ${worldMap.hexLandblock(top.landblock)}`;
  }

  let worldPicture = null;
  function drawMaps(row) {
    const world = globalThis.tarnvaleWorld;
    const surfaceMap = panel.querySelector('[data-map="surface"]');
    if (!world || !surfaceMap) return;
    const surfaceTop = worldMap.draw(surfaceMap, world, pairsOf(row.did));
    // The whole world's map is the same for every surface: drawn once, copied.
    if (!worldPicture) {
      const canvas = document.createElement('canvas');
      worldPicture = { canvas, top: worldMap.draw(canvas, world, world.totals) };
    }
    const worldCanvas = panel.querySelector('[data-map="world"]');
    worldCanvas.width = worldPicture.canvas.width;
    worldCanvas.height = worldPicture.canvas.height;
    worldCanvas.getContext('2d').drawImage(worldPicture.canvas, 0, 0);
    const worldTop = worldPicture.top;
    panel.querySelector('[data-caption="surface"]').textContent = scaleText('This surface', surfaceTop);
    panel.querySelector('[data-caption="world"]').textContent = scaleText('Every surface', worldTop);
    const stops = world.colours.filter((_, i) => i % 32 === 0 || i === 255);
    panel.querySelector('.ramp').style.background = `linear-gradient(to right, ${stops.join(', ')})`;
  }

  let shownDid = null;
  function render() {
    if (shownDid === null) return;
    const card = sheet.card(shownDid);
    const row = card.row;
    const final = sheet.pendingFinal(card) ?? 'Failed';
    const suggestion = row.suggestion ? `<p class="suggestion">→ ${escapeHtml(row.suggestion)}</p>` : '';
    const error = row.error !== undefined ? `<p class="error">${escapeHtml(row.error)}</p>` : '';
    const meta = row.format ? `${escapeHtml(row.format)} · ${row.width}×${row.height}` : '';
    panel.innerHTML =
        `<header><h2>${row.did}</h2><span class="detail-category">${escapeHtml(final)}</span>` +
        '<button type="button" class="detail-close" aria-label="Close the details">✕ <kbd>Esc</kbd></button></header>' +
        `<div class="detail-body"><div class="detail-top">${pictureHtml(row)}<div><p class="meta">${meta}</p>` +
        `${statisticsHtml(row)}</div></div>${suggestion}${error}${learnedHtml(card)}${groupHtml(card)}` +
        `${similarHtml(row)}<h3>Use</h3>${useHtml(row)}</div>`;
    panel.dataset.did = row.did;
    panel.dataset.world = worldState;
    drawMaps(row);
  }

  // The panel sits between the sticky header and the review panel; the sheet
  // narrows beside it so that no card hides under it.
  function place() {
    const top = document.querySelector('body > header').getBoundingClientRect().bottom;
    const bottom = document.getElementById('review').getBoundingClientRect().top;
    panel.style.top = `${top}px`;
    panel.style.height = `${Math.max(0, bottom - top)}px`;
  }

  function open(did) {
    if (!sheet.card(did)) return;
    const wasOpen = shownDid !== null;
    shownDid = did;
    render();
    if (!wasOpen) {
      panel.hidden = false;
      document.body.classList.add('detail-open');
      place();
      dispatchEvent(new Event('resize'));  // the sheet lays its grid out again, narrower
    }
    document.dispatchEvent(new CustomEvent('detail:open', { detail: { did } }));
  }

  function close() {
    if (shownDid === null) return;
    shownDid = null;
    panel.hidden = true;
    document.body.classList.remove('detail-open');
    dispatchEvent(new Event('resize'));
    document.dispatchEvent(new CustomEvent('detail:close'));
  }

  sheet.detail = { open, close, shown: () => shownDid };

  const main = document.getElementById('sections');
  main.addEventListener('click', event => {
    const figure = event.target.closest('.card');
    if (figure && event.target.closest('.thumb')) open(figure.dataset.did);
  });
  main.addEventListener('dblclick', event => {
    const figure = event.target.closest('.card');
    if (figure) open(figure.dataset.did);
  });
  panel.addEventListener('click', event => {
    if (event.target.closest('.detail-close')) close();
    const other = event.target.closest('[data-did].similar, .similar-link');
    if (other) sheet.focusCard(other.dataset.did);  // the view follows the selection
  });
  panel.addEventListener('mousemove', event => {
    const canvas = event.target.closest('canvas.world-map');
    const hover = panel.querySelector('.map-hover');
    if (!hover) return;
    const landblock = canvas ? worldMap.landblockAt(canvas, event.clientX, event.clientY) : null;
    if (landblock === null || !globalThis.tarnvaleWorld) {
      hover.textContent = '';
      return;
    }
    const pairs = canvas.dataset.map === 'world' ? globalThis.tarnvaleWorld.totals : pairsOf(shownDid);
    let refs = 0;
    for (let i = 0; i < pairs.length; i += 2) if (pairs[i] === landblock) refs = pairs[i + 1];
    hover.textContent = `${worldMap.hexLandblock(landblock)}: ${plural(refs, 'ref', 'refs')}` +
                        (canvas.dataset.map === 'world' ? ' of every surface' : '');
  });

  const typing = target => target.matches('input, select, textarea');
  document.addEventListener('keydown', event => {
    if (typing(event.target) || event.ctrlKey || event.metaKey || event.altKey) return;
    // Enter on a button presses the button; on a card or the page it opens the selected card.
    const onCard = event.target.closest('.card') || event.target === document.body;
    if (event.key === 'Enter' && onCard && sheet.current()) {
      event.preventDefault();
      open(sheet.current().did);
    } else if (event.key === 'Escape' && shownDid !== null) {
      event.preventDefault();
      close();
    }
  });
  document.addEventListener('sheet:focus', event => { if (shownDid !== null) open(event.detail.did); });
  // A decision may change what the shown surface learns, or its neighbours' categories.
  document.addEventListener('sheet:edit', event => {
    if (shownDid === null) return;
    const row = sheet.card(shownDid).row;
    const near = new Set([shownDid]);
    sheet.learning.eachSimilar(row.similar, did => near.add(did));
    if (event.detail.did === shownDid || (event.detail.dids ?? []).some(did => near.has(did))) render();
  });
  document.addEventListener('sheet:learning', render);
  addEventListener('resize', () => { if (shownDid !== null) place(); });
})();

// The classifier's decision space: every decoded surface as a dot in two
// plots, saturation against dominant hue and luminance against luminance
// variance (variance on a logarithmic axis), coloured by the category the
// surface ends with (its override, or a pending edit, over the heuristic's)
// and ringed when the report makes a suggestion. The grey zones of
// suggestion cases A (saturation 0.20 to 0.30) and B (hue 50 to 65) are
// shaded: the crowded borders where suggestions come from.
//
// Hovering a dot names it; clicking it selects its card and opens its
// details; the dots of the cards the filter hides are dimmed. A plot is one
// canvas drawn whole on each change (a few milliseconds for thousands of
// dots); hovering finds the nearest dot in a grid of buckets and moves a
// marker, so the canvas is not drawn again.
//   contactSheet.plots.dots(plot)  the dots of plot 0 or 1, in drawing order:
//                                  {did, category, ringed, dimmed, x, y} (client coordinates)
//   contactSheet.plots.hovered()   the did under the pointer, or null
(() => {
  'use strict';
  const sheet = globalThis.contactSheet;
  const { data } = sheet;
  const { escapeHtml } = sheet.common;
  const column = name => data.statistics.indexOf(name);
  const kHue = column('dominant_hue'), kSaturation = column('saturation');
  const kLuminance = column('luminance'), kVariance = column('luminance_variance');

  const kRadius = 3;
  const kPick = 8;       // pixels from a dot that still count as on it
  const kHeight = 340;
  const kMargin = { left: 48, right: 14, top: 10, bottom: 36 };
  const kZeroStrip = 44;  // the log axis's column for variance 0 (solid colours)
  const kZone = 'rgba(232, 179, 57, 0.16)';
  const kRing = '#e8b339';
  const kDimmed = 0.14;  // the opacity of a dot the filter hides

  const kColours = {
    Stone: '#a3a8b0', Wood: '#c07a3a', Metal: '#5fb4e0', Sand: '#e6cf7e', Lava: '#ff4f2e', Water: '#3b74ff',
    Foliage: '#4fc94c', Cloth: '#e07be0', Dirt: '#8a5a2b', Snow: '#ffffff', Brick: '#c9463d', Tile: '#35c2b0',
    Generic: '#b39dff',
  };
  // A class of the override table's own gets a colour from its name.
  function colourOf(category) {
    if (kColours[category]) return kColours[category];
    let hash = 0;
    for (const c of category) hash = (hash * 31 + c.charCodeAt(0)) >>> 0;
    return `hsl(${hash % 360}, 70%, 62%)`;
  }

  const decoded = sheet.cards.filter(card => card.row.stats);

  // The variance axis spans whole decades from the smallest variance above 0
  // (but not below 10^-9) to 0.25, the largest a luminance can have.
  const smallest = decoded.reduce((low, card) => {
    const variance = card.row.stats[kVariance];
    return variance > 0 && variance < low ? variance : low;
  }, 1e-4);
  const lowDecade = Math.max(-9, Math.floor(Math.log10(smallest)));

  const plots = [
    {
      title: 'Saturation against dominant hue',
      x: { stat: kHue, name: 'dominant hue (°)', min: 0, max: 360, ticks: [0, 60, 120, 180, 240, 300, 360] },
      y: { stat: kSaturation, name: 'saturation', min: 0, max: 1, ticks: [0, 0.2, 0.4, 0.6, 0.8, 1] },
      zones: [{ axis: 'y', from: 0.2, to: 0.3, label: 'A' }, { axis: 'x', from: 50, to: 65, label: 'B' }],
    },
    {
      title: 'Luminance against luminance variance',
      x: { stat: kVariance, name: 'luminance variance (log)', log: true, min: 10 ** lowDecade, max: 0.25,
           ticks: Array.from({ length: -lowDecade }, (_, i) => 10 ** (lowDecade + i)) },
      y: { stat: kLuminance, name: 'luminance', min: 0, max: 1, ticks: [0, 0.2, 0.4, 0.6, 0.8, 1] },
      zones: [],
    },
  ];

  // The page's part: a block above the cards, which the sheet places below it.
  // Closed at first, so that the cards keep the first screen; open once the
  // reader has opened it (kept in the browser's storage).
  const kOpenKey = 'tarnvale.plots.open';
  let storage = null;
  try { storage = globalThis.localStorage ?? null; } catch { /* storage switched off */ }
  const block = document.createElement('details');
  block.id = 'decision-space';
  block.open = storage?.getItem(kOpenKey) === 'true';
  block.innerHTML = `<summary>The classifier's decision space <span class="count">${decoded.length} surfaces</span></summary>` +
      '<div class="plots">' +
      plots.map((plot, i) => `<figure class="plot"><figcaption>${plot.title}</figcaption>` +
                             `<canvas data-plot="${i}" data-dots="${decoded.length}"></canvas></figure>`).join('') +
      '</div><div class="plot-legend"></div><div class="plot-marker" hidden></div><div class="plot-tip" role="status" hidden></div>';
  document.getElementById('sections').before(block);
  const marker = block.querySelector('.plot-marker');
  const tip = block.querySelector('.plot-tip');
  plots.forEach((plot, i) => { plot.canvas = block.querySelector(`canvas[data-plot="${i}"]`); });

  // Where a value falls on an axis, from 0 (low end) to 1.
  function fraction(axis, value) {
    if (!axis.log) return (value - axis.min) / (axis.max - axis.min);
    return (Math.log10(Math.max(value, axis.min)) - Math.log10(axis.min)) / (Math.log10(axis.max) - Math.log10(axis.min));
  }

  // The plot's area in canvas pixels (CSS pixels, before the device's scale).
  function area(plot) {
    const left = kMargin.left + (plot.x.log ? kZeroStrip : 0);
    return { left, top: kMargin.top, width: plot.width - left - kMargin.right, height: kHeight - kMargin.top - kMargin.bottom };
  }

  function positions(plot) {
    const a = area(plot);
    plot.dots = decoded.map(card => {
      const xValue = card.row.stats[plot.x.stat];
      const yValue = card.row.stats[plot.y.stat];
      const x = plot.x.log && xValue <= 0 ? kMargin.left + kZeroStrip / 2 : a.left + fraction(plot.x, xValue) * a.width;
      return { card, x, y: a.top + (1 - fraction(plot.y, yValue)) * a.height };
    });
    plot.buckets = new Map();
    plot.dots.forEach((dot, i) => {
      const key = `${Math.floor(dot.x / kPick)},${Math.floor(dot.y / kPick)}`;
      if (!plot.buckets.has(key)) plot.buckets.set(key, []);
      plot.buckets.get(key).push(i);
    });
  }

  const tickText = (axis, value) => (axis.log ? `1e${Math.round(Math.log10(value))}` : String(value));

  function drawFrame(ctx, plot) {
    const a = area(plot);
    ctx.font = '11px system-ui, sans-serif';
    ctx.fillStyle = kZone;
    for (const zone of plot.zones) {
      const axis = zone.axis === 'x' ? plot.x : plot.y;
      const from = fraction(axis, zone.from), to = fraction(axis, zone.to);
      if (zone.axis === 'x') ctx.fillRect(a.left + from * a.width, a.top, (to - from) * a.width, a.height);
      else ctx.fillRect(a.left, a.top + (1 - to) * a.height, a.width, (to - from) * a.height);
    }
    ctx.strokeStyle = '#3a3d42';
    ctx.fillStyle = '#9a9ea6';
    ctx.lineWidth = 1;
    ctx.textAlign = 'center';
    for (const value of plot.x.ticks) {
      const x = Math.round(a.left + fraction(plot.x, value) * a.width) + 0.5;
      ctx.beginPath();
      ctx.moveTo(x, a.top);
      ctx.lineTo(x, a.top + a.height);
      ctx.stroke();
      ctx.fillText(tickText(plot.x, value), x, a.top + a.height + 13);
    }
    if (plot.x.log) ctx.fillText('0', kMargin.left + kZeroStrip / 2, a.top + a.height + 13);
    ctx.textAlign = 'right';
    for (const value of plot.y.ticks) {
      const y = Math.round(a.top + (1 - fraction(plot.y, value)) * a.height) + 0.5;
      ctx.beginPath();
      ctx.moveTo(a.left, y);
      ctx.lineTo(a.left + a.width, y);
      ctx.stroke();
      ctx.fillText(String(value), kMargin.left - 6, y + 4);
    }
    ctx.textAlign = 'center';
    ctx.fillText(plot.x.name, a.left + a.width / 2, kHeight - 4);
    ctx.save();
    ctx.translate(11, a.top + a.height / 2);
    ctx.rotate(-Math.PI / 2);
    ctx.fillText(plot.y.name, 0, 0);
    ctx.restore();
    ctx.fillStyle = '#e8b339';
    ctx.textAlign = 'left';
    for (const zone of plot.zones) {
      const axis = zone.axis === 'x' ? plot.x : plot.y;
      if (zone.axis === 'x') ctx.fillText(zone.label, a.left + fraction(axis, zone.to) * a.width + 3, a.top + 11);
      else ctx.fillText(zone.label, a.left + a.width - 10, a.top + (1 - fraction(axis, zone.to)) * a.height + 11);
    }
  }

  // The category a dot shows: the one its card ends with.
  const categoryOf = card => sheet.pendingFinal(card) ?? 'Failed';

  function draw(plot) {
    const scale = devicePixelRatio || 1;
    const canvas = plot.canvas;
    canvas.style.width = `${plot.width}px`;
    canvas.style.height = `${kHeight}px`;
    canvas.width = Math.round(plot.width * scale);
    canvas.height = Math.round(kHeight * scale);
    const ctx = canvas.getContext('2d');
    ctx.setTransform(scale, 0, 0, scale, 0, 0);
    drawFrame(ctx, plot);
    // The dimmed ones first, so that the shown ones lie on top.
    plot.order = [...plot.dots.keys()].sort((i, j) => plot.dots[i].card.shown - plot.dots[j].card.shown);
    for (const i of plot.order) {
      const { card, x, y } = plot.dots[i];
      ctx.globalAlpha = card.shown ? 1 : kDimmed;
      ctx.fillStyle = colourOf(categoryOf(card));
      ctx.beginPath();
      ctx.arc(x, y, kRadius, 0, 2 * Math.PI);
      ctx.fill();
      if (card.row.suggestion && card.shown) {
        ctx.strokeStyle = kRing;
        ctx.lineWidth = 1.5;
        ctx.beginPath();
        ctx.arc(x, y, kRadius + 2.5, 0, 2 * Math.PI);
        ctx.stroke();
      }
    }
    ctx.globalAlpha = 1;
  }

  function legend() {
    const counts = new Map();
    for (const card of decoded) counts.set(categoryOf(card), (counts.get(categoryOf(card)) ?? 0) + 1);
    const entries = [...counts].sort((a, b) => b[1] - a[1] || a[0].localeCompare(b[0]));
    block.querySelector('.plot-legend').innerHTML =
        entries.map(([name, n]) => `<span><i style="background:${colourOf(name)}"></i>${escapeHtml(name)} ${n}</span>`).join('') +
        '<span><i class="ring"></i>a suggestion</span>' +
        '<span><i class="zone"></i>grey zones of suggestions A (saturation 0.20–0.30) and B (hue 50–65)</span>';
  }

  function layout() {
    if (!block.open) return;
    const width = block.querySelector('.plots').clientWidth;
    const each = Math.max(320, Math.min(760, Math.floor((width - 16) / 2)));
    for (const plot of plots) {
      plot.width = each;
      positions(plot);
    }
    drawAll();
  }
  // Closed plots are not drawn; opening them lays them out again.
  function drawAll() {
    if (!block.open) return;
    for (const plot of plots) draw(plot);
    legend();
    performance.mark('plots-drawn');
  }

  // The dot nearest a point of a plot (canvas pixels) within kPick: a shown
  // dot before a dimmed one.
  function nearest(plot, px, py) {
    let best = null;
    const bx = Math.floor(px / kPick), by = Math.floor(py / kPick);
    for (let dx = -1; dx <= 1; ++dx) {
      for (let dy = -1; dy <= 1; ++dy) {
        for (const i of plot.buckets.get(`${bx + dx},${by + dy}`) ?? []) {
          const dot = plot.dots[i];
          const distance = Math.hypot(dot.x - px, dot.y - py);
          if (distance > kPick) continue;
          const rank = [dot.card.shown ? 0 : 1, distance];
          if (!best || rank[0] < best.rank[0] || (rank[0] === best.rank[0] && rank[1] < best.rank[1])) best = { dot, rank };
        }
      }
    }
    return best?.dot ?? null;
  }

  function dotUnder(event) {
    const canvas = event.target.closest('canvas[data-plot]');
    if (!canvas) return null;
    const plot = plots[Number(canvas.dataset.plot)];
    const box = canvas.getBoundingClientRect();
    const dot = nearest(plot, event.clientX - box.left, event.clientY - box.top);
    return dot && { plot, dot, box };
  }

  let hoveredDid = null;
  function hover(event) {
    const found = dotUnder(event);
    if (!found) {
      hoveredDid = null;
      marker.hidden = tip.hidden = true;
      return;
    }
    const { dot, box } = found;
    const card = dot.card;
    hoveredDid = card.did;
    const origin = block.getBoundingClientRect();
    const x = box.left - origin.left + dot.x, y = box.top - origin.top + dot.y;
    marker.style.transform = `translate(${x}px, ${y}px)`;
    tip.textContent = `${card.did} · ${categoryOf(card)}` + (card.row.suggestion ? ' · suggestion' : '') +
                      (card.shown ? '' : ' (hidden by the filter)');
    tip.style.transform = `translate(${x + 10}px, ${y + 10}px)`;
    marker.hidden = tip.hidden = false;
  }

  const plotArea = block.querySelector('.plots');
  plotArea.addEventListener('mousemove', hover);
  plotArea.addEventListener('mouseleave', () => { hoveredDid = null; marker.hidden = tip.hidden = true; });
  plotArea.addEventListener('click', event => {
    const found = dotUnder(event);
    if (!found) return;
    sheet.focusCard(found.dot.card.did, { scroll: false });
    sheet.detail?.open(found.dot.card.did);
  });

  let drawPending = false;
  // After the frame that shows the sheet's own answer (the cards a filter
  // keeps, an edited card), so that the sheet never waits for the plots;
  // changes that come before then are drawn once.
  function drawSoon() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(() => setTimeout(() => { drawPending = false; drawAll(); }, 0));
  }
  let layoutPending = false;
  addEventListener('resize', () => {
    if (layoutPending) return;
    layoutPending = true;
    requestAnimationFrame(() => { layoutPending = false; layout(); });
  });
  document.addEventListener('sheet:filter', drawSoon);
  document.addEventListener('sheet:edit', drawSoon);
  block.addEventListener('toggle', () => {
    try { storage?.setItem(kOpenKey, String(block.open)); } catch { /* full or refused: the default serves */ }
    if (block.open) layout();
  });

  sheet.plots = {
    dots: index => {
      const plot = plots[index];
      if (!plot.order) return [];  // never drawn: the plots were closed
      const box = plot.canvas.getBoundingClientRect();
      return plot.order.map(i => plot.dots[i]).map(({ card, x, y }) => ({
        did: card.did, category: categoryOf(card), ringed: Boolean(card.row.suggestion), dimmed: !card.shown,
        x: box.left + x, y: box.top + y,
      }));
    },
    hovered: () => hoveredDid,
  };
  layout();
})();

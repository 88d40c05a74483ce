// World maps drawn in the page, as tarnvale uses draws world.png: one pixel
// per landblock on a 256 x 256 canvas (the style sheet enlarges it), column
// XX of landblock 0xXXYY from the west, row YY from the south. A held
// landblock with references takes the colour map's colour at
// log(1 + refs) / log(1 + the map's largest count), one without is the
// empty colour, and one the archive does not hold stays transparent. The
// colours and the held landblocks come from world.js (globalThis.tarnvaleWorld).
(() => {
  'use strict';
  const sheet = (globalThis.contactSheet ??= {});
  const kSide = 256;

  const rgb = hex => [1, 3, 5].map(at => parseInt(hex.slice(at, at + 2), 16));

  // The held landblocks painted empty: the base of every map, made once.
  let base = null;
  function baseOf(world) {
    if (base?.world === world) return base.pixels;
    const pixels = new Uint8ClampedArray(kSide * kSide * 4);
    const [r, g, b] = rgb(world.empty);
    for (const [first, last] of world.held) {
      for (let landblock = first; landblock <= last; ++landblock) paint(pixels, landblock, r, g, b);
    }
    base = { world, pixels, colours: world.colours.map(rgb) };
    return pixels;
  }

  function paint(pixels, landblock, r, g, b) {
    const at = ((kSide - 1 - (landblock & 0xff)) * kSide + (landblock >> 8)) * 4;
    pixels[at] = r;
    pixels[at + 1] = g;
    pixels[at + 2] = b;
    pixels[at + 3] = 255;
  }

  // The largest count of flat pairs [landblock, refs, ...] and the lowest
  // landblock that has it.
  function largest(pairs) {
    let top = { refs: 0, landblock: 0 };
    for (let i = 0; i < pairs.length; i += 2) {
      const refs = pairs[i + 1];
      if (refs > top.refs || (refs === top.refs && pairs[i] < top.landblock)) top = { refs, landblock: pairs[i] };
    }
    return top;
  }

  // Draws the map of flat pairs onto the canvas; returns its largest count.
  function draw(canvas, world, pairs) {
    canvas.width = kSide;
    canvas.height = kSide;
    const pixels = new Uint8ClampedArray(baseOf(world));
    const top = largest(pairs);
    const scale = Math.log1p(top.refs);
    for (let i = 0; i < pairs.length; i += 2) {
      if (pairs[i + 1] === 0) continue;
      const [r, g, b] = base.colours[Math.round(255 * Math.min(1, Math.log1p(pairs[i + 1]) / scale))];
      paint(pixels, pairs[i], r, g, b);
    }
    canvas.getContext('2d').putImageData(new ImageData(pixels, kSide, kSide), 0, 0);
    return top;
  }

  // The landblock under a point of the canvas (client coordinates).
  function landblockAt(canvas, clientX, clientY) {
    const box = canvas.getBoundingClientRect();
    const column = Math.floor(((clientX - box.left) / box.width) * kSide);
    const row = Math.floor(((clientY - box.top) / box.height) * kSide);
    if (column < 0 || column >= kSide || row < 0 || row >= kSide) return null;
    return (column << 8) | (kSide - 1 - row);
  }

  const hexLandblock = landblock => sheet.common.hexId(landblock, 4);

  sheet.worldMap = { draw, largest, landblockAt, hexLandblock };
})();

// What the page benchmarks share: how they take turns between a page and its
// baseline, the statistics of their timings and the table they print, one
// row per figure beside its baseline and their ratio.

// One warm-up of each, then the two in turn so that drift hits both: the
// results of `runs` measurements of each, in order.
export async function measureInTurn(runs, measureA, measureB) {
  await measureA();
  await measureB();
  const a = [];
  const b = [];
  for (let i = 0; i < runs; ++i) {
    a.push(await measureA());
    b.push(await measureB());
  }
  return [a, b];
}

// The median of the values that were measured (null and undefined are not).
export const median = values => {
  const sorted = values.filter(v => v !== null && v !== undefined).sort((a, b) => a - b);
  if (sorted.length === 0) return null;
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

export const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))] : null;
};

export const ratio = (a, b) => (a === null || b === null || b === 0 ? '-' : `${(a / b).toFixed(2)}x`);

// Rows of [figure, measured, baseline, ratio] as text, under a heading row,
// the first column left-aligned and the others right-aligned.
export function printTable(heading, rows) {
  const all = [heading, ...rows];
  const widths = heading.map((_, c) => Math.max(...all.map(r => r[c].length)));
  const line = r => r.map((cell, c) => (c === 0 ? cell.padEnd(widths[c]) : cell.padStart(widths[c]))).join('   ');
  for (const row of all) console.log(line(row));
}

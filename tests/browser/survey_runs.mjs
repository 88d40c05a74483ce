// What the contact sheet's browser tests share: running the programs,
// surveying an archive into a page, and the page's learned rule run in Node
// for what a card should learn.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import vm from 'node:vm';

const learningScript = new URL('../../apps/tarnvale/page/contact_sheet_learning.js', import.meta.url);
const learningContext = vm.createContext({});
vm.runInContext(readFileSync(learningScript, 'utf8'), learningContext);
export const { learnedFor } = learningContext.contactSheet.learning;

// Runs a program to its end; it must succeed.
export function run(program, args) {
  const result = spawnSync(program, args, { encoding: 'utf8' });
  if (result.error) throw result.error;
  assert.equal(result.status, 0, result.stdout + result.stderr);
  return result;
}

// `tarnvale survey` of the portal archive into out (with an override table
// when given, and the extra arguments): its rows, by identifier too, its
// directory and its page's URL.
export function surveyInto(tarnvale, portal, out, overrides, extra = []) {
  const args = ['survey', '--portal-dat', portal, '--out', out, ...extra];
  if (overrides) args.push('--overrides', overrides);
  run(tarnvale, args);
  const rows = readFileSync(join(out, 'surfaces.jsonl'), 'utf8').trim().split('\n').map(line => JSON.parse(line));
  return { rows, byDid: new Map(rows.map(row => [row.did, row])), dir: out, page: pathToFileURL(join(out, 'index.html')).href };
}

// A client update on the contact sheet, for a survey made with --baseline:
// the survey puts the new and changed surfaces (moved ones are new) in the
// first section, "Changed since the baseline"; this script adds the filter
// state of the same name, a badge on each such card ("new", "changed",
// "moved from 0x..."), the baseline's thumbnail beside the new one in the
// detail view (when the baseline's directory still has it), and ranks the
// changed cards ahead of the others in "Most likely wrong first". What a
// changed card learns comes from the decided surfaces that look like it, as
// for every card: a patch's new textures are suggested from the old decisions.
//   contactSheet.changes.of(did)       'new', 'picture', 'flags' or undefined
//   contactSheet.badgeHtml(card)       the card's badge, or ''
//   contactSheet.baselinePictureHtml(row)  the baseline's thumbnail for the detail view, or ''
(() => {
  'use strict';
  const sheet = globalThis.contactSheet;
  const baseline = sheet.data.baseline;
  if (!baseline) return;
  const kChanged = 'Changed since the baseline';

  const escapeHtml = text => String(text).replace(/[&<>"']/g, c => `&#${c.charCodeAt(0)};`);
  // A directory as a relative URL: each part encoded, so that '#' or '?' in a name stays a name.
  const thumbs = baseline.thumbs.split('/').map(part => (part === '..' || part === '.' ? part : encodeURIComponent(part)))
                                .join('/');

  const of = did => baseline.changes[did];
  const isChanged = did => of(did) === 'new' || of(did) === 'picture';
  // A closed group's card stands for every member.
  const cardChanged = card => sheet.targets(card).some(isChanged);
  sheet.changes = { of, isChanged };

  sheet.badgeHtml = card => {
    const from = baseline.moved_from[card.did];
    const change = of(card.did);
    if (from) return `<span class="change-badge moved">moved from ${escapeHtml(from)}</span>`;
    if (change === 'new') return '<span class="change-badge new">new</span>';
    if (change === 'picture') return '<span class="change-badge changed">changed</span>';
    return '';
  };

  // The picture the surface had in the baseline: its own, or the one of the
  // surface it moved from.
  sheet.baselinePictureHtml = row => {
    const before = baseline.moved_from[row.did] ?? (of(row.did) === 'picture' ? row.did : null);
    if (!before || !baseline.thumbs) return '';  // no thumbs: the survey replaced its baseline
    return `<figure class="baseline-picture"><img alt="" src="${escapeHtml(thumbs)}/${escapeHtml(before)}.png">` +
           `<figcaption>baseline ${escapeHtml(before)}</figcaption></figure>`;
  };
  // A thumbnail the baseline's directory no longer has leaves the new one alone.
  document.addEventListener('error', event => {
    if (event.target.matches?.('.baseline-picture img')) event.target.closest('.baseline-picture').remove();
  }, true);

  // The review orders: the changed cards first, each part in the order chosen.
  const reviewOrder = sheet.learning.reviewOrder;
  sheet.learning.reviewOrder = (cards, constants, mode) => {
    const ranked = reviewOrder(cards, constants, mode);
    const changed = ranked.filter(({ did }) => cardChanged(sheet.card(did)));
    return [...changed, ...ranked.filter(({ did }) => !cardChanged(sheet.card(did)))];
  };

  const stateFilter = document.getElementById('state');
  stateFilter.insertBefore(new Option(kChanged, 'changed'), stateFilter.options[1]);
  sheet.states.changed = cardChanged;
  // The cards drawn before this script ran get their badges; an address that
  // asks for the new state gets it now that it exists.
  for (const card of sheet.cards) if (card.element) sheet.refreshCard(card);
  if (new URLSearchParams(location.hash.slice(1)).get('state') === 'changed') {
    stateFilter.value = 'changed';
    sheet.applyFilter({ rank: true });
  }
})();

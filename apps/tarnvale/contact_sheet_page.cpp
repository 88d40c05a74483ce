/*
 * Holds the style sheet and filter script that are inlined into the contact sheet, so the page
 * needs no other files besides its thumbnails.
 */
#include "contact_sheet_page.hpp"

namespace tarnvale::workbench {

// The thumbnail checkerboard is two 45° gradients of 16px tiles offset by 8px over grey, so
// transparent pixels show. .hidden uses !important so it overrides the display of cards and
// sections. .no-thumb::after labels cards whose image failed to load.
const std::string_view kContactSheetStyle = R"css(
:root { color-scheme: dark; }
body { margin: 0; font: 13px/1.35 system-ui, sans-serif; background: #1c1d20; color: #dcdde0; }
header { position: sticky; top: 0; z-index: 1; display: flex; flex-wrap: wrap; gap: 6px 18px; align-items: center;
         padding: 10px 18px; background: #26282c; border-bottom: 1px solid #3a3d42; }
header h1 { font-size: 16px; margin: 0; }
header input { font: inherit; padding: 4px 8px; width: 22em; background: #15161a; color: inherit;
               border: 1px solid #4a4e55; border-radius: 4px; }
header nav a { color: #9ab8ff; margin-right: 10px; text-decoration: none; white-space: nowrap; }
#status { color: #9a9ea6; }
main { padding: 4px 18px 40px; }
section h2 { font-size: 15px; margin: 18px 0 8px; }
section h2 .count { color: #9a9ea6; font-weight: normal; }
.cards { display: flex; flex-wrap: wrap; gap: 10px; }
.card { width: 140px; margin: 0; padding: 6px; background: #26282c; border-radius: 6px; border: 1px solid #33363b; }
.card.suggested { border-color: #e8b339; box-shadow: 0 0 0 1px #e8b339; }
.thumb { width: 128px; height: 128px; display: flex; align-items: center; justify-content: center;
         background-color: #8d8d8d; background-size: 16px 16px; background-position: 0 0, 8px 8px;
         background-image: linear-gradient(45deg, #b4b4b4 25%, transparent 25%, transparent 75%, #b4b4b4 75%),
                           linear-gradient(45deg, #b4b4b4 25%, transparent 25%, transparent 75%, #b4b4b4 75%); }
.thumb img { width: 128px; height: 128px; object-fit: contain; image-rendering: pixelated; }
.thumb .none { color: #333; font-size: 12px; }
figcaption { margin-top: 4px; word-wrap: break-word; }
.did { font-family: ui-monospace, monospace; font-weight: 600; }
.meta, .use { color: #a8acb3; }
.suggestion { margin-top: 3px; color: #f2c35b; font-size: 12px; }
.error { margin-top: 3px; color: #ff8a80; font-family: ui-monospace, monospace; font-size: 11px; }
.card.no-thumb .thumb::after { content: "thumbnail missing"; color: #5a0000; font-size: 12px; }
.hidden { display: none !important; }
)css";

// apply hides non-matching cards, sets each section's count to "visible of data-count", and hides
// sections with no visible cards. For example, "stone" matches any card whose category contains
// Stone. report counts the images that loaded, but names missing ones only once the document is
// complete, since images still loading would otherwise count as missing. Typing uses replaceState,
// which neither adds history entries nor fires hashchange. fromAddress runs once at start to apply
// a #q= address.
const std::string_view kContactSheetScript = R"js(
(function () {
  const cards = Array.from(document.querySelectorAll('.card'));
  const sections = Array.from(document.querySelectorAll('section'));
  const status = document.getElementById('status');
  const filter = document.getElementById('filter');

  // Narrows the cards to those whose identifier or category holds the text.
  function apply() {
    const query = filter.value.trim().toLowerCase();
    let shown = 0;
    for (const card of cards) {
      const match = !query || card.dataset.did.toLowerCase().includes(query) ||
                    card.dataset.category.toLowerCase().includes(query);
      card.classList.toggle('hidden', !match);
      if (match) shown++;
    }
    for (const section of sections) {
      const visible = section.querySelectorAll('.card:not(.hidden)').length;
      section.querySelector('.count').textContent = query ? visible + ' of ' + section.dataset.count : section.dataset.count;
      section.classList.toggle('hidden', visible === 0);
    }
    status.dataset.shown = shown;
    report();
  }

  // Counts the thumbnails that loaded, so a moved or missing one shows.
  function report() {
    const images = Array.from(document.querySelectorAll('.thumb img'));
    const loaded = images.filter(img => img.complete && img.naturalWidth > 0).length;
    document.body.dataset.thumbsLoaded = loaded;
    document.body.dataset.thumbsTotal = images.length;
    const missing = images.length - loaded;
    status.textContent = status.dataset.shown + ' of ' + cards.length + ' surfaces shown' +
                         (missing > 0 && document.readyState === 'complete' ? ', ' + missing + ' thumbnails missing' : '');
  }

  // The filter lives in the address too (index.html#q=Stone), so a
  // narrowed sheet can be bookmarked or handed on.
  function fromAddress() {
    const match = location.hash.match(/^#q=(.*)$/);
    if (match) filter.value = decodeURIComponent(match[1]);
    apply();
  }
  filter.addEventListener('input', () => {
    history.replaceState(null, '', filter.value ? '#q=' + encodeURIComponent(filter.value) : location.pathname);
    apply();
  });
  window.addEventListener('hashchange', fromAddress);
  window.addEventListener('load', report);
  fromAddress();
})();
)js";

}  // namespace tarnvale::workbench

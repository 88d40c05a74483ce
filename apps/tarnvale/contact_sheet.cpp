/*
 * Builds a survey's contact sheet as a single HTML string. Rows are grouped into one section per
 * category in the category enum's order, with failed rows last. Within a section, cards are sorted
 * by card_order, and each card is built from its thumbnail, use and suggestion fragments. The
 * sections give both the navigation links and the body, which go into a page with the style and
 * script inlined.
 */
#include "contact_sheet.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "contact_sheet_page.hpp"
#include "hex_id.hpp"
#include "thumbnail.hpp"

namespace tarnvale::workbench {

namespace {

// Escapes the five characters HTML treats as markup or quote delimiters, so archive names, errors
// and suggestion text cannot break the page. Example: a<"b" becomes a&lt;&quot;b&quot;.
std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Suggestions first, then the most used, then by identifier.
bool card_order(const SurveyRow* a, const SurveyRow* b) {
  const bool sa = a->facts->assessment.suggestion.category.has_value();
  const bool sb = b->facts->assessment.suggestion.category.has_value();
  if (sa != sb) return sa;
  const std::uint64_t ua = a->use ? a->use->refs : 0, ub = b->use ? b->use->refs : 0;
  if (ua != ub) return ua > ub;
  return a->did < b->did;
}

// A row without facts failed to decode and shows "no image". Facts without an image show "empty
// image". Otherwise the card points at the relative thumbnail path. If that file does not load,
// the card gets no-thumb, which the style turns into a "thumbnail missing" label.
std::string thumb_html(const SurveyRow& row) {
  if (!row.facts || !row.facts->has_image()) {
    return fmt::format(R"(<div class="thumb"><span class="none">{}</span></div>)", row.facts ? "empty image" : "no image");
  }
  return fmt::format(R"html(<div class="thumb"><img src="{}" alt="" onerror="this.closest('.card').classList.add('no-thumb')"></div>)html",
                     fmt::format("{}/{}", kThumbnailDirectory, thumbnail_file_name(row.did)));
}

// Empty when use was not counted. Singular and plural follow each count, for example refs 1 in 3
// landblocks gives "1 ref in 3 landblocks".
std::string use_html(const SurveyRow& row) {
  if (!row.use) return "";
  if (row.use->refs == 0) return R"(<div class="use">not used</div>)";
  return fmt::format(R"(<div class="use">{} {} in {} {}</div>)", row.use->refs, row.use->refs == 1 ? "ref" : "refs",
                     row.use->landblocks, row.use->landblocks == 1 ? "landblock" : "landblocks");
}

std::string card_html(const SurveyRow& row) {
  const std::string did = hex_id(row.did);
  // A failed card carries data-category "Failed", so the page's filter finds it by that word too.
  if (!row.facts) {
    return fmt::format(R"(<figure class="card failed" data-did="{0}" data-category="Failed">{1}<figcaption>)"
                       R"(<div class="did">{0}</div>{2}<div class="error">{3}</div></figcaption></figure>)",
                       did, thumb_html(row), use_html(row), escape(row.error)) + "\n";
  }
  const SurfaceFacts& f = *row.facts;
  const OverrideSuggestion& s = f.assessment.suggestion;
  // A surface with no texture format is shown as solid.
  const std::string format = f.format ? to_string(*f.format) : "solid";
  const std::string suggestion = s.category ? fmt::format(R"(<div class="suggestion">→ {}</div>)", escape(s.text)) : "";
  return fmt::format(R"(<figure class="card{}" data-did="{}" data-category="{}">{}<figcaption><div class="did">{}</div>)"
                     R"(<div class="meta">{} · {}×{}</div>{}{}</figcaption></figure>)",
                     s.category ? " suggested" : "", did, category_name(f.assessment.category), thumb_html(row), did,
                     escape(format), f.width, f.height, use_html(row), suggestion) + "\n";
}

struct Section {
  std::string id;
  std::string title;
  std::vector<const SurveyRow*> rows;
};

// std::map keeps sections in SurfaceCategory's order. Failed rows keep their input order and are
// not sorted. Sections hold pointers into rows, which stay valid only while rows does.
std::vector<Section> sections_of(std::span<const SurveyRow> rows) {
  std::map<SurfaceCategory, Section> by_category;
  Section failed{"Failed", "Failed", {}};
  for (const SurveyRow& row : rows) {
    if (!row.facts) {
      failed.rows.push_back(&row);
      continue;
    }
    const SurfaceCategory category = row.facts->assessment.category;
    Section& section = by_category[category];
    // Set again on every row of the category. The value is the same each time.
    section.id = section.title = std::string(category_name(category));
    section.rows.push_back(&row);
  }
  std::vector<Section> sections;
  for (auto& [category, section] : by_category) {
    std::ranges::sort(section.rows, card_order);
    sections.push_back(std::move(section));
  }
  // The failed section appears only when at least one row failed.
  if (!failed.rows.empty()) sections.push_back(std::move(failed));
  return sections;
}

}  // namespace

std::string contact_sheet_html(std::span<const SurveyRow> rows, const std::string& archive_name) {
  const std::vector<Section> sections = sections_of(rows);
  std::string nav, body;
  for (const Section& section : sections) {
    nav += fmt::format(R"(<a href="#{0}">{1} {2}</a>)", section.id, section.title, section.rows.size());
    // data-count keeps the full count, which the script uses to show "n of total" while filtering.
    body += fmt::format(R"(<section id="{0}" data-count="{2}"><h2>{1} <span class="count">{2}</span></h2><div class="cards">)",
                        section.id, section.title, section.rows.size()) + "\n";
    for (const SurveyRow* row : section.rows) body += card_html(*row);
    body += "</div></section>\n";
  }
  const std::size_t suggestions = static_cast<std::size_t>(std::ranges::count_if(
      rows, [](const SurveyRow& r) { return r.facts && r.facts->assessment.suggestion.category.has_value(); }));
  // Used both in the title element and in the h1.
  const std::string title = fmt::format("Surfaces of {}", escape(archive_name));
  // Style and script go in as arguments, not as part of the format string, so their own braces
  // need no doubling. Only the page skeleton's braces are format fields.
  return fmt::format(R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{0}</title>
<style>{1}</style>
</head>
<body>
<header>
<h1>{0}</h1>
<span>{2} surfaces, {3} with a suggestion</span>
<input id="filter" type="search" placeholder="Filter by DID or category" autofocus>
<span id="status"></span>
<nav>{4}</nav>
</header>
<main>
{5}</main>
<script>{6}</script>
</body>
</html>
)",
                     title, kContactSheetStyle, rows.size(), suggestions, nav, body, kContactSheetScript);
}

}  // namespace tarnvale::workbench

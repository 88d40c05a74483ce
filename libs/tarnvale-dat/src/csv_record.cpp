/*
 * Splits text into RFC 4180 records with a four-state scanner, keeping a position and the 1-based
 * physical line. Every take ends in finish, which steps over the line ending and counts the line.
 * A malformed record does not stop take_record: it notes the first problem and reads on to the
 * record's end, so the next call starts cleanly. Records' text and ending are views into the
 * caller's text, which must outlive them; fields are copies.
 */
#include "csv_record.hpp"

namespace tarnvale {

namespace {

// Where the line that starts at pos ends: its line feed, or the end of text;
// a carriage return right before the line feed belongs to the ending.
std::size_t line_end(std::string_view text, std::size_t pos) {
  const std::size_t feed = text.find('\n', pos);
  if (feed == std::string_view::npos) return text.size();
  // With "a\r\nb" from 0 the feed is at 2 and text[1] is '\r', so the line ends at 1. The feed >
  // pos check keeps an empty line from looking before its own start.
  return feed > pos && text[feed - 1] == '\r' ? feed - 1 : feed;
}

}  // namespace

std::string_view CsvRecordReader::peek_line() const {
  // Only looks; the position does not move.
  return text_.substr(pos_, line_end(text_, pos_) - pos_);
}

CsvRecord CsvRecordReader::take_line() {
  const std::size_t start = pos_;
  // The record's line is the current line, because a plain line cannot span more than one.
  return finish(start, line_end(text_, pos_), line_);
}

CsvRecord CsvRecordReader::take_record() {
  enum class State { FieldStart, Unquoted, Quoted, AfterQuote };
  // first_line is saved because line_ grows at each line feed inside a quoted field.
  const std::size_t start = pos_, first_line = line_;
  // Starting with one empty field makes an empty line one empty field and "a," two fields.
  std::vector<std::string> fields(1);
  std::string_view problem;
  // Only the first problem is kept; later ones are ignored.
  auto fail = [&](std::string_view why) {
    if (problem.empty()) problem = why;
  };

  State state = State::FieldStart;
  std::size_t i = pos_;
  for (; i < text_.size(); ++i) {
    const char c = text_[i];
    const bool next_is_feed = i + 1 < text_.size() && text_[i + 1] == '\n';
    if (state == State::Quoted) {
      // A doubled quote inside quotes is one literal quote: "a""b" gives a"b.
      if (c == '"' && i + 1 < text_.size() && text_[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        state = State::AfterQuote;
      } else {
        // A line feed inside quotes stays in the field but still counts a physical line.
        if (c == '\n') ++line_;
        fields.back() += c;
      }
      continue;
    }
    // The loop stops with i on the ending, and finish then measures it as one or two bytes. A lone
    // '\r' does not end the record.
    if (c == '\n' || (c == '\r' && next_is_feed)) break;
    if (c == ',') {
      fields.emplace_back();
      state = State::FieldStart;
      continue;
    }
    if (c == '"' && state == State::FieldStart) {
      state = State::Quoted;
      continue;
    }
    // A broken rule is only recorded; the character is still appended below, so the field keeps
    // the raw text.
    if (c == '"') fail(state == State::AfterQuote ? "text follows the closing quote of a quoted field"
                                                  : "a quote inside a field that does not start with one");
    else if (state == State::AfterQuote) fail("text follows the closing quote of a quoted field");
    else if (c == '\r') fail("a carriage return outside quotes that does not end the line");
    if (state == State::FieldStart) state = State::Unquoted;
    fields.back() += c;
  }
  // An unclosed quote has taken every remaining byte of text into the last field.
  if (state == State::Quoted) fail("a quoted field is not closed before the end of the file");

  CsvRecord record = finish(start, i, first_line);
  record.fields = std::move(fields);
  record.problem = problem;
  return record;
}

// Takes the text from start to end as one record and moves past its ending.
CsvRecord CsvRecordReader::finish(std::size_t start, std::size_t end, std::size_t first_line) {
  std::size_t ending = 0;
  // The ending is two bytes only at '\r', which both scanners stop on only when a '\n' follows. At
  // the end of text it is empty and line_ stays put.
  if (end < text_.size()) ending = text_[end] == '\r' ? 2 : 1;
  pos_ = end + ending;
  if (ending > 0) ++line_;
  return CsvRecord{.line = first_line,
                   .text = text_.substr(start, end - start),
                   .ending = text_.substr(end, ending),
                   .fields = {},
                   .problem = {}};
}

}  // namespace tarnvale

/*
 * Turns PostgREST-style request text into the plain structures of the header. splitTopLevel cuts a
 * string on a separator only outside double quotes and parentheses, and the select, filter, order,
 * on_conflict and Prefer parsers all build on it. parseSelect and parseSelectItem recurse into
 * each embedded list, and parseFilter strips an optional not. prefix and an operator word before
 * reading the operand. parseQuery walks every parameter, then lets the Range header replace offset
 * and cap limit. Malformed input raises QueryError, and nothing is checked against a schema here.
 */
#include "cloud/localcloud/query_parser.h"

#include <cctype>
#include <charconv>

namespace marovi::localcloud {
namespace {

// Strips only spaces and tabs from both ends; an empty or all-blank string gives empty, so callers
// can test emptiness after trimming.
std::string trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

// Splits on `separator` at nesting depth 0, honouring double quotes.
std::vector<std::string> splitTopLevel(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string current;
  // depth counts open parentheses outside quotes, and separators split only at depth 0, so
  // "a,b(c,d)" yields "a" and "b(c,d)".
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      // Inside quotes a backslash and the character after it are both kept, so an escaped quote
      // does not end the quoted span; unquote drops the backslash later.
      if (c == '\\' && i + 1 < text.size()) {
        current.push_back(c);
        c = text[++i];
      } else if (c == '"') {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // A closing parenthesis with no matching open one fails at once instead of at the end.
      if (--depth < 0) throw QueryError("unbalanced parenthesis in \"" + text + "\"");
    } else if (c == separator && depth == 0) {
      parts.push_back(current);
      current.clear();
      // The separator itself goes into no part.
      continue;
    }
    current.push_back(c);
  }
  // A quote or parenthesis still open at the end, as in "id,products(id", is an error.
  if (quoted || depth != 0)
    throw QueryError("unbalanced quotes or parentheses in \"" + text + "\"");
  // The last part is always pushed, so empty text gives one empty part and a trailing separator
  // gives a trailing empty part; callers decide what an empty part means.
  parts.push_back(current);
  return parts;
}

// from_chars must consume the whole string and give a non-negative value: "50" gives 50, while
// "-1", "5x", "" and values beyond long all throw, naming `what`.
long parseCount(const std::string& text, const std::string& what) {
  long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) {
    throw QueryError("\"" + text + "\" is not a valid " + what);
  }
  return value;
}

SelectItem parseSelectItem(const std::string& raw) {
  std::string text = trim(raw);
  if (text.empty()) throw QueryError("empty item in select");
  SelectItem item;
  // Alias, hint and name are looked for only before the first '(', so colons or bangs inside the
  // embedded list are left to the recursive parse.
  size_t open = text.find('(');
  std::string head = open == std::string::npos ? text : text.substr(0, open);
  size_t colon = head.find(':');
  // A single colon marks an alias, but a double colon does not; "seller:accounts!seller_id" gives
  // alias "seller" and head "accounts!seller_id".
  if (colon != std::string::npos && head.compare(colon, 2, "::") != 0) {
    item.alias = trim(head.substr(0, colon));
    head = trim(head.substr(colon + 1));
  }
  if (open != std::string::npos) {
    // An embed must end in ')' right after its list, so text like "a(b)c" is refused.
    if (text.back() != ')') throw QueryError("\"" + text + "\" is not a valid embedded resource");
    item.embed = true;
    // "accounts!seller_id" gives hint "seller_id" and leaves head "accounts".
    size_t bang = head.find('!');
    if (bang != std::string::npos) {
      item.hint = trim(head.substr(bang + 1));
      head = head.substr(0, bang);
    }
    // inner runs from the first '(' to the final ')', so nested lists stay whole for the recursive
    // parseSelect; "products()" keeps no children.
    std::string inner = text.substr(open + 1, text.size() - open - 2);
    if (!trim(inner).empty()) item.children = parseSelect(inner);
  }
  item.name = trim(head);
  // Refuses items such as "(id)" or "a:" that leave no name.
  if (item.name.empty()) throw QueryError("\"" + text + "\" names no column");
  return item;
}

// Any operator word outside the ten listed, such as "between", throws with the whole filter value
// in the message.
FilterOp operatorNamed(const std::string& name, const std::string& filter) {
  static const std::map<std::string, FilterOp> kOperators = {
      {"eq", FilterOp::kEq},     {"neq", FilterOp::kNeq},     {"gt", FilterOp::kGt},
      {"gte", FilterOp::kGte},   {"lt", FilterOp::kLt},       {"lte", FilterOp::kLte},
      {"like", FilterOp::kLike}, {"ilike", FilterOp::kIlike}, {"in", FilterOp::kIn},
      {"is", FilterOp::kIs}};
  auto found = kOperators.find(name);
  if (found == kOperators.end()) throw QueryError("failed to parse filter (" + filter + ")");
  return found->second;
}

std::string unquote(const std::string& text) {
  std::string value = trim(text);
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return value;
  std::string out;
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    // A backslash just before the closing quote is kept, because skipping it would consume the
    // quote.
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    out.push_back(value[i]);
  }
  return out;
}

}  // namespace

std::vector<SelectItem> parseSelect(const std::string& text) {
  std::vector<SelectItem> items;
  // Each top-level part becomes one item; an empty whole select or an empty part as in "id,,name"
  // throws in parseSelectItem.
  for (const auto& part : splitTopLevel(text, ',')) items.push_back(parseSelectItem(part));
  return items;
}

Filter parseFilter(const std::string& column, const std::string& value) {
  Filter filter;
  filter.column = column;
  std::string rest = value;
  // "not." is recognised only at the start; it sets negated and the rest parses as usual, so
  // "not.is.null" is a negated kIs.
  if (rest.starts_with("not.")) {
    filter.negated = true;
    rest = rest.substr(4);
  }
  // Only the first dot splits, so "neq.a.b" keeps operand "a.b".
  size_t dot = rest.find('.');
  if (dot == std::string::npos) throw QueryError("failed to parse filter (" + value + ")");
  filter.op = operatorNamed(rest.substr(0, dot), value);
  std::string operand = rest.substr(dot + 1);
  // "in.(a,\"b,c\",d)" gives a, b,c and d; "in.()" gives no values; "in.a,b" throws for lacking
  // parentheses.
  if (filter.op == FilterOp::kIn) {
    if (operand.size() < 2 || operand.front() != '(' || operand.back() != ')') {
      throw QueryError("failed to parse filter (" + value + ")");
    }
    std::string inner = operand.substr(1, operand.size() - 2);
    if (!trim(inner).empty()) {
      for (const auto& item : splitTopLevel(inner, ',')) filter.values.push_back(unquote(item));
    }
  } else if (filter.op == FilterOp::kIs) {
    // Only the words null, true and false are accepted, kept literally.
    if (operand != "null" && operand != "true" && operand != "false") {
      throw QueryError("failed to parse filter (" + value + ")");
    }
    filter.values.push_back(operand);
  } else {
    // Other operators keep the operand untouched, including an empty one after "eq.".
    filter.values.push_back(operand);
  }
  return filter;
}

std::vector<OrderTerm> parseOrder(const std::string& text) {
  std::vector<OrderTerm> terms;
  for (const auto& part : splitTopLevel(text, ',')) {
    OrderTerm term;
    std::vector<std::string> words;
    size_t start = 0;
    std::string item = trim(part);
    // Every dot splits a term: "id.desc.nullsfirst" gives three words, and more than three words
    // or an empty column throws.
    for (size_t at; (at = item.find('.', start)) != std::string::npos; start = at + 1) {
      words.push_back(item.substr(start, at - start));
    }
    words.push_back(item.substr(start));
    term.column = words[0];
    if (term.column.empty() || words.size() > 3) {
      throw QueryError("failed to parse order (" + text + ")");
    }
    // Modifiers may come in any order and a later one of the same kind overrides an earlier;
    // nullsFirst stays unset when neither nulls word appears.
    for (size_t i = 1; i < words.size(); ++i) {
      if (words[i] == "asc") {
        term.descending = false;
      } else if (words[i] == "desc") {
        term.descending = true;
      } else if (words[i] == "nullsfirst") {
        term.nullsFirst = true;
      } else if (words[i] == "nullslast") {
        term.nullsFirst = false;
      } else {
        throw QueryError("failed to parse order (" + text + ")");
      }
    }
    terms.push_back(term);
  }
  return terms;
}

ReadQuery parseQuery(const std::multimap<std::string, std::string>& params,
                     const std::string& rangeHeader) {
  ReadQuery query;
  // The multimap visits keys sorted, equal keys in insertion order: repeated order keys append
  // their terms, while a repeated select, limit or offset keeps the last value.
  for (const auto& [key, value] : params) {
    if (key == "select") {
      query.select = parseSelect(value);
    } else if (key == "order") {
      auto terms = parseOrder(value);
      query.order.insert(query.order.end(), terms.begin(), terms.end());
    } else if (key == "limit") {
      query.limit = parseCount(value, "limit");
    } else if (key == "offset") {
      query.offset = parseCount(value, "offset");
    } else if (key == "on_conflict") {
      for (const auto& column : splitTopLevel(value, ',')) query.onConflict.push_back(trim(column));
    } else if (key == "columns" || key == "apikey") {
      continue;
    } else if (key == "or" || key == "and" || key.find('.') != std::string::npos) {
      throw QueryError("unsupported filter \"" + key + "\"");
    } else {
      // Any other key is a column filter, and each repeat adds another filter.
      query.filters.push_back(parseFilter(key, value));
    }
  }
  // The Range header runs after all parameters: its start replaces offset and its count can only
  // lower limit, so "items=10-19" gives offset 10 and limit 10, but with limit=5 the limit stays
  // 5.
  if (!rangeHeader.empty()) {
    std::string range = rangeHeader;
    if (range.starts_with("items=")) range = range.substr(6);
    size_t dash = range.find('-');
    if (dash == std::string::npos)
      throw QueryError("malformed Range header \"" + rangeHeader + "\"");
    long first = parseCount(trim(range.substr(0, dash)), "range start");
    std::string last = trim(range.substr(dash + 1));
    query.offset = first;
    // An open end such as "10-" sets only the offset.
    if (!last.empty()) {
      long lastIndex = parseCount(last, "range end");
      // "19-10" throws, while "10-10" gives a count of 1.
      if (lastIndex < first) throw QueryError("malformed Range header \"" + rangeHeader + "\"");
      long count = lastIndex - first + 1;
      query.limit = query.limit ? std::min(*query.limit, count) : count;
    }
  }
  return query;
}

Prefer parsePrefer(const std::string& header) {
  Prefer prefer;
  // Each preference must match exactly after trimming; unknown ones are ignored, and if both
  // resolutions appear the later one wins.
  for (auto part : splitTopLevel(header, ',')) {
    part = trim(part);
    if (part == "return=representation") prefer.returnRepresentation = true;
    if (part == "resolution=merge-duplicates") {
      prefer.resolution = Prefer::Resolution::kMergeDuplicates;
    }
    if (part == "resolution=ignore-duplicates") {
      prefer.resolution = Prefer::Resolution::kIgnoreDuplicates;
    }
    if (part == "count=exact") prefer.countExact = true;
  }
  return prefer;
}

}  // namespace marovi::localcloud

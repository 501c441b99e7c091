/*
 * Tests the query parser through its public functions: select lists with aliases, hints and nested
 * embeds, every filter operator with its failure cases, how order, limit, offset and the Range
 * header combine in parseQuery, and the Prefer header. Each test checks parsed fields directly and
 * that malformed input throws QueryError.
 */
#include "cloud/localcloud/query_parser.h"

#include <gtest/gtest.h>

namespace marovi::localcloud {
namespace {

TEST(QueryParserTest, SelectWithAliasesAndNestedEmbeds) {
  auto items = parseSelect("id,price,products(id,generic_name),seller:accounts!seller_id(name)");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].name, "id");
  EXPECT_FALSE(items[0].embed);
  EXPECT_TRUE(items[2].embed);
  EXPECT_EQ(items[2].name, "products");
  ASSERT_EQ(items[2].children.size(), 2u);
  EXPECT_EQ(items[2].children[1].name, "generic_name");
  EXPECT_EQ(items[3].name, "accounts");
  EXPECT_EQ(items[3].hint, "seller_id");
  EXPECT_EQ(items[3].key(), "seller");
  // The parenthesis is still open when splitTopLevel ends, so the whole select fails.
  EXPECT_THROW(parseSelect("id,products(id"), QueryError);
}

TEST(QueryParserTest, FiltersOfEveryOperator) {
  struct Case {
    std::string value;
    FilterOp op;
    bool negated;
    std::vector<std::string> values;
  };
  // Each case pairs a raw value with the expected operator, negation and values, and a failing
  // expectation prints the value; the quoted "b,c" stays one in-list item, and a value with quotes
  // and semicolons passes through as one unchanged operand.
  const std::vector<Case> cases = {
      {"eq.5", FilterOp::kEq, false, {"5"}},
      {"neq.a.b", FilterOp::kNeq, false, {"a.b"}},
      {"gt.2024-01-01T00:00:00Z", FilterOp::kGt, false, {"2024-01-01T00:00:00Z"}},
      {"gte.1", FilterOp::kGte, false, {"1"}},
      {"lt.1", FilterOp::kLt, false, {"1"}},
      {"lte.1", FilterOp::kLte, false, {"1"}},
      {"in.(a,\"b,c\",d)", FilterOp::kIn, false, {"a", "b,c", "d"}},
      {"in.()", FilterOp::kIn, false, {}},
      {"is.null", FilterOp::kIs, false, {"null"}},
      {"not.is.null", FilterOp::kIs, true, {"null"}},
      {"eq.x'; drop table t;--", FilterOp::kEq, false, {"x'; drop table t;--"}},
  };
  for (const auto& c : cases) {
    auto filter = parseFilter("col", c.value);
    EXPECT_EQ(filter.op, c.op) << c.value;
    EXPECT_EQ(filter.negated, c.negated) << c.value;
    EXPECT_EQ(filter.values, c.values) << c.value;
  }
  // "5" and "eq" have no dot after the operator, "between" is no operator, "maybe" is not an
  // accepted is-word, and "in.a,b" lacks parentheses.
  for (const char* bad : {"5", "eq", "between.1", "is.maybe", "in.a,b"}) {
    EXPECT_THROW(parseFilter("col", bad), QueryError) << bad;
  }
}

TEST(QueryParserTest, QueryParametersOrderLimitAndRange) {
  // Both order terms come from one parameter, and branch_id is the only key that becomes a filter.
  std::multimap<std::string, std::string> params = {
      {"select", "id"},       {"order", "updated_at.asc,id.desc.nullsfirst"},
      {"limit", "50"},        {"offset", "100"},
      {"branch_id", "eq.b1"}, {"on_conflict", "id"}};
  auto query = parseQuery(params, "");
  ASSERT_EQ(query.order.size(), 2u);
  EXPECT_FALSE(query.order[0].descending);
  EXPECT_TRUE(query.order[1].descending);
  EXPECT_EQ(query.order[1].nullsFirst, true);
  EXPECT_EQ(query.limit, 50);
  EXPECT_EQ(query.offset, 100);
  ASSERT_EQ(query.filters.size(), 1u);
  EXPECT_EQ(query.filters[0].column, "branch_id");
  EXPECT_EQ(query.onConflict, std::vector<std::string>{"id"});

  // With no limit parameter, the range 10-19 spans ten rows, so the limit is 10 from offset 10.
  auto ranged = parseQuery({}, "10-19");
  EXPECT_EQ(ranged.offset, 10);
  EXPECT_EQ(ranged.limit, 10);
  // An end before the start, a negative limit and an unknown order word each throw.
  EXPECT_THROW(parseQuery({}, "19-10"), QueryError);
  EXPECT_THROW(parseQuery({{"limit", "-1"}}, ""), QueryError);
  EXPECT_THROW(parseQuery({{"order", "id.sideways"}}, ""), QueryError);
}

TEST(QueryParserTest, PreferHeader) {
  // The spaces after commas are trimmed before matching.
  auto prefer = parsePrefer("return=representation, resolution=merge-duplicates,count=exact");
  EXPECT_TRUE(prefer.returnRepresentation);
  EXPECT_EQ(prefer.resolution, Prefer::Resolution::kMergeDuplicates);
  EXPECT_TRUE(prefer.countExact);
  EXPECT_EQ(parsePrefer("resolution=ignore-duplicates").resolution,
            Prefer::Resolution::kIgnoreDuplicates);
  // return=minimal is not recognised, so the default false stays.
  EXPECT_FALSE(parsePrefer("return=minimal").returnRepresentation);
}

}  // namespace
}  // namespace marovi::localcloud

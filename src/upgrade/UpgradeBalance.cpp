#include "upgrade/UpgradeBalance.h"

#include <algorithm>
#include <array>

#include "toolkit/AsciiCase.h"
#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"
#include "upgrade/ReportNumbers.h"

namespace zv {

// One business object's way from its 2.3 table to its 3.0 table.
struct UpgradeBalance::Flow {
  // Rows the rules leave out of 3.0 (or, negative, write more than once), with the rule.
  struct Reason {
    std::string rule;  // "所属订单在2.3中不存在"
    std::int64_t rows;
  };

  std::string object;  // "订单"
  std::string unit;    // "条"
  std::string source;
  std::int64_t read = 0;
  std::string target;
  std::vector<Reason> reasons;
  std::int64_t written = 0;

  std::int64_t Expected() const {
    std::int64_t expected = read;
    for (const Reason& reason : reasons) expected -= reason.rows;
    return expected;
  }
  std::int64_t LeftOut() const {
    std::int64_t rows = 0;
    for (const Reason& reason : reasons) rows += reason.rows > 0 ? reason.rows : 0;
    return rows;
  }
  std::string Count(std::int64_t rows) const { return object + " " + CountText(rows) + " " + unit; }
};

namespace {

using Flow = UpgradeBalance::Flow;
using Reason = Flow::Reason;
using Lines = std::vector<std::string>;

std::int64_t TargetRows(Connection& target, const std::string& table) {
  return modes::ReadInteger(target.Select("select count(*) from " + table).rows.at(0).at(0));
}

// The keys of a column, sorted, each as often as rows hold it: a key's count is the length
// of its run. Far smaller than a map of counts, for a column of a million orders.
class SortedKeys {
 public:
  SortedKeys() = default;
  explicit SortedKeys(std::vector<std::string> keys) : keys_(std::move(keys)) {
    std::sort(keys_.begin(), keys_.end());
  }
  std::int64_t Count(const std::string& key) const {
    auto [first, last] = std::equal_range(keys_.begin(), keys_.end(), key);
    return last - first;
  }
  std::int64_t Size() const { return static_cast<std::int64_t>(keys_.size()); }
  // The keys of this that `other` does not hold at all, each once.
  SortedKeys Without(const SortedKeys& other) const {
    SortedKeys rest;
    for (auto key = keys_.begin(); key != keys_.end(); key = std::upper_bound(key, keys_.end(), *key)) {
      if (!other.Count(*key)) rest.keys_.push_back(*key);
    }
    return rest;
  }

 private:
  std::vector<std::string> keys_;
};

// One column of a 2.3 table as keys; the 2.3 database compares them without ASCII case.
SortedKeys SourceKeys(Connection& source, const std::string& table, const std::string& column,
                      const std::string& where = "") {
  std::vector<std::string> keys;
  source.ForEachRow("select " + column + " from " + table + where,
             [&](const Row& row) { keys.push_back(AsciiLower(modes::ReadString(row.at(0)))); });
  return SortedKeys(std::move(keys));
}

// The rows of a 2.3 table, counted as they pass.
std::int64_t SourceRows(Connection& source, const std::string& table, const std::string& column,
                        const std::string& where = "") {
  std::int64_t rows = 0;
  source.ForEachRow("select " + column + " from " + table + where, [&](const Row&) { ++rows; });
  return rows;
}

void AddReason(Flow& flow, std::string rule, std::int64_t rows) {
  if (rows != 0) flow.reasons.push_back({std::move(rule), rows});
}

// The parents of lines: a line is written once for each parent record of its key, so a line
// whose parent is not there stays behind and a line of a repeated parent key is written
// once per parent. The balance counts lines by this and the totals sum their values by it.
class Parents {
 public:
  // `perKey`: the key of every parent record; `leftBehind`: keys of parents not upgraded.
  Parents(SortedKeys perKey, SortedKeys leftBehind, std::string name)
      : perKey_(std::move(perKey)), leftBehind_(std::move(leftBehind)), name_(std::move(name)) {}

  // The rules in the order the report names them.
  std::vector<Reason> Rules() const {
    return {{"所属" + name_ + "在2.3中不存在", 0},
            {"所属" + name_ + "未升级", 0},
            {"所属" + name_ + "编号重复、随每条" + name_ + "各写一次而多出", 0}};
  }
  // How often the lines of a parent key are written, and the index of the rule when not once.
  std::pair<std::int64_t, std::size_t> Fate(const std::string& key) const {
    if (std::int64_t parents = perKey_.Count(key)) return {parents, 2};
    return {0, leftBehind_.Count(key) ? 1 : 0};
  }

 private:
  SortedKeys perKey_;
  SortedKeys leftBehind_;
  std::string name_;
};

// A table whose every record becomes one 3.0 row.
Flow OneToOne(const UpgradeContext& run, const char* object, const char* unit, const std::string& source,
              const std::string& key, const std::string& target) {
  return {object, unit, source, SourceRows(run.source, source, key), target, {}};
}

Flow LinesOf(const UpgradeContext& run, const std::string& object, const std::string& source, const std::string& key,
             const std::string& target, const Parents& parents) {
  Flow flow{object, "条", source, 0, target, {}};
  std::vector<Reason> reasons = parents.Rules();
  run.source.ForEachRow("select " + key + " from " + source, [&](const Row& row) {
    ++flow.read;
    auto [times, rule] = parents.Fate(AsciiLower(modes::ReadString(row.at(0))));
    if (times != 1) reasons[rule].rows += times == 0 ? 1 : -(times - 1);
  });
  for (Reason& reason : reasons) AddReason(flow, std::move(reason.rule), reason.rows);
  return flow;
}

// The platform orders task 7 leaves behind, by the first rule that keeps each out.
constexpr const char* kAfter2010 = "TradeGetTime>#2011-01-01#";

Flow PlatformOrders(const UpgradeContext& run, SortedKeys& kept, SortedKeys& leftBehind) {
  Flow flow{"原始订单", "条", "es_TradeLog", 0, "G_API_TradeList", {}};
  SortedKeys all = SourceKeys(run.source, "es_TradeLog", "OrderID");
  flow.read = all.Size();
  kept = SourceKeys(run.source, "es_TradeLog", "OrderID",
                    std::string(" where PostStatus<>4 and TradeStatus<>'等待卖家付款' and ") + kAfter2010);
  auto rows = [&](const std::string& where) { return SourceRows(run.source, "es_TradeLog", "OrderID", " where " + where); };
  std::int64_t old = rows(std::string("TradeGetTime is null or not ") + kAfter2010);
  std::int64_t posted = rows(std::string("PostStatus=4 and ") + kAfter2010);
  std::int64_t unpaid = rows(std::string("TradeStatus='等待卖家付款' and PostStatus<>4 and ") + kAfter2010);
  AddReason(flow, "2011年以前获取（或获取时间为空）", old);
  AddReason(flow, "发货状态为4", posted);
  AddReason(flow, "等待卖家付款", unpaid);
  AddReason(flow, "发货状态或交易状态为空", flow.read - kept.Size() - old - posted - unpaid);
  leftBehind = all.Without(kept);
  return flow;
}

std::vector<Flow> CountFlows(const UpgradeContext& run) {
  std::vector<Flow> flows;
  flows.push_back(OneToOne(run, "货品", "个", "kx_Goods", "GoodsNO", "G_Goods_GoodsList"));
  Parents kits(SourceKeys(run.source, "kx_GoodsFit", "ID"), {}, "套装");
  flows.push_back(OneToOne(run, "套装", "个", "kx_GoodsFit", "ID", "G_Goods_GoodsListFit"));
  flows.push_back(LinesOf(run, "套装明细", "kx_GoodsFit_Detail", "ID", "G_Goods_GoodsListFitDetail", kits));
  flows.push_back(OneToOne(run, "客户", "个", "kx_Customer", "CustomerID", "G_Customer_CustomerList"));
  flows.push_back(OneToOne(run, "客户积分", "条", "kx_CustomerScore", "Customer", "G_Customer_Score"));
  {  // a million orders' keys are let go before the platform orders' are read
    Parents orders(SourceKeys(run.source, "kx_Trade", "ID"), {}, "订单");
    flows.push_back(OneToOne(run, "订单", "条", "kx_Trade", "ID", "G_Trade_TradeList"));
    flows.push_back(LinesOf(run, "订单货品", "kx_TradeGoods", "TradeID", "G_Trade_GoodsList", orders));
    flows.push_back(LinesOf(run, "订单历史记录", "kx_TradeLog", "TradeID", "G_Trade_Log", orders));
  }
  SortedKeys platformKept, platformLeft;
  flows.push_back(PlatformOrders(run, platformKept, platformLeft));
  flows.push_back(LinesOf(run, "原始订单货品", "es_OrderDetail", "OrderID", "G_API_TradeGoods",
                          Parents(std::move(platformKept), std::move(platformLeft), "原始订单")));
  for (auto [bill, bills, lineTable, targetBills, targetLines] :
       {std::array{"入库单", "kx_StockIN", "kx_StockIN_Detail", "G_Stock_StockIN", "G_Stock_StockINDetail"},
        std::array{"出库单", "kx_StockOut", "kx_StockOut_Detail", "G_Stock_StockOut", "G_Stock_StockOutDetail"}}) {
    Parents billKeys(SourceKeys(run.source, bills, "ID"), {}, "单据");
    flows.push_back(OneToOne(run, bill, "张", bills, "ID", targetBills));
    flows.push_back(LinesOf(run, std::string(bill) + "明细", lineTable, "ID", targetLines, billKeys));
  }
  for (Flow& flow : flows) flow.written = TargetRows(run.target, flow.target);
  return flows;
}

// "未写入：a 的 3 条、b 的 1 条；多写：c 的 2 条".
std::string ReasonsText(const std::vector<Reason>& reasons) {
  std::string left, extra;
  for (const Reason& reason : reasons) {
    std::string& list = reason.rows < 0 ? extra : left;
    list += (list.empty() ? "" : "、") + reason.rule + "的 " +
            CountText(reason.rows < 0 ? -reason.rows : reason.rows) + " 条";
  }
  std::string text = left.empty() ? "" : "未写入：" + left;
  if (!extra.empty()) text += (text.empty() ? "" : "；") + std::string("多写：") + extra;
  return text;
}

std::string FlowLine(const Flow& flow) {
  std::string line = "  " + flow.object + "（" + flow.source + " → " + flow.target + "）：读取 " +
                     CountText(flow.read) + " 条，写入 " + CountText(flow.written) + " 条，";
  line += flow.written == flow.Expected() ? "相符" : "不符，按规则应为 " + CountText(flow.Expected()) + " 条";
  std::string reasons = ReasonsText(flow.reasons);
  return line + (reasons.empty() ? "" : "（" + reasons + "）");
}

// Every goods record writes its goods row and five rows beside it, and a seventh row when
// its provider is found in 3.0.
std::string GoodsCompanions(const UpgradeContext& run, std::int64_t goods) {
  std::string line = "    每个货品另写 1 行：";
  bool first = true;
  for (const char* table : {"G_Goods_EditLog", "G_Goods_PriceCost", "G_Goods_GoodsSpec", "G_Stock_Spec",
                            "G_Stock_ChgLog"}) {
    std::int64_t rows = TargetRows(run.target, table);
    line += std::string(first ? "" : "、") + table + " " + CountText(rows) + (rows == goods ? "" : "（不符）");
    first = false;
  }
  return line + "；供应商在3.0中找到的货品再写 G_Goods_Provider 1 行，共 " +
         CountText(TargetRows(run.target, "G_Goods_Provider")) + " 行";
}

// A part of the report that cannot be computed names why instead of ending the report.
template <class Compute>
Lines Guarded(Compute compute) {
  try {
    return compute();
  } catch (const std::exception& e) {
    return {std::string("  无法核对：") + e.what()};
  }
}

// The objects the summary names, as the owner counts them.
constexpr std::array kSummaryObjects{"订单", "订单货品", "客户", "货品", "入库单", "出库单"};

// "a、b、c" of the flows `pick` takes, each as `say` tells it.
template <class Pick, class Say>
std::string Listed(const std::vector<Flow>& flows, Pick pick, Say say) {
  std::string list;
  for (const Flow& flow : flows) {
    if (pick(flow)) list += (list.empty() ? "" : "、") + say(flow);
  }
  return list;
}

}  // namespace

UpgradeBalance::UpgradeBalance(const UpgradeContext& run) : run_(run) {
  try {
    flows_ = CountFlows(run);
  } catch (const std::exception& e) {
    uncounted_ = e.what();
  }
}

UpgradeBalance::~UpgradeBalance() = default;

std::string UpgradeBalance::Summary(bool complete, const std::string& balanceSection) const {
  if (!uncounted_.empty()) return "未能核对升级的记录数，原因见" + balanceSection + "。";
  std::vector<Flow> named;
  for (const char* object : kSummaryObjects) {
    for (const Flow& flow : flows_) {
      if (flow.object == object) named.push_back(flow);
    }
  }
  std::string counts = Listed(named, [](const Flow&) { return true; }, [](const Flow& f) { return f.Count(f.written); });
  if (!complete) return "升级未完成：到结束时已写入3.0的有" + counts + "；其余未升级，对照见" + balanceSection + "。";
  std::string wrong = Listed(flows_, [](const Flow& f) { return f.written != f.Expected(); },
                             [](const Flow& f) { return f.object + "（写入 " + CountText(f.written) + " " + f.unit +
                                                        "，按规则应为 " + CountText(f.Expected()) + " " + f.unit + "）"; });
  std::string summary = wrong.empty() ? counts + "已全部升级"
                                       : counts + "已写入3.0，但" + wrong + "与2.3不符，见" + balanceSection;
  std::string leftOut = LeftOut();
  if (!leftOut.empty()) summary += "；未升级的记录及原因见" + balanceSection + "：" + leftOut;
  std::string extra = Listed(flows_, [](const Flow& f) { return f.read - f.LeftOut() < f.Expected(); },
                             [](const Flow& f) { return f.Count(f.Expected() - f.read + f.LeftOut()); });
  if (!extra.empty()) summary += "；多写的记录及原因见" + balanceSection + "：" + extra;
  return summary + "。";
}

std::string UpgradeBalance::LeftOut() const {
  return Listed(flows_, [](const Flow& f) { return f.LeftOut() > 0; }, [](const Flow& f) { return f.Count(f.LeftOut()); });
}

std::vector<std::string> UpgradeBalance::FlowLines() const {
  if (!uncounted_.empty()) return {"  无法核对：" + uncounted_};
  return Guarded([&] {
    Lines lines;
    if (!run_.failedRecords.empty()) {
      // A record stops where its value fails: the rows written before that stay.
      lines.push_back("  注意：检查跳过了 " + CountText(static_cast<std::int64_t>(run_.failedRecords.size())) +
                      " 个无法转换的值所在的记录，这些记录可能只写入了一部分，相关的表和合计会显示不符。");
    }
    for (const Flow& flow : flows_) {
      lines.push_back(FlowLine(flow));
      if (flow.source == "kx_Goods") lines.push_back(GoodsCompanions(run_, flow.written));
    }
    return lines;
  });
}

namespace {

// A money or quantity total of one side, exact to the ten-thousandth.
struct Sum {
  Money total;
  int unreadable = 0;

  // `sign`: -1 subtracts the value.
  void Add(const Value& value, int sign = 1) {
    try {
      total.ticks += sign * modes::ReadCurrency(value).ticks;
    } catch (const ConversionError&) {
      ++unreadable;
    }
  }
};

// What must come across unchanged: 2.3 columns (a leading "-" subtracts one) against a
// 3.0 column. Lines of orders are written once for each order that names them.
struct TotalRule {
  const char* name;
  const char* source;
  std::vector<std::string> sourceColumns;
  const char* target;
  const char* targetColumn;
  bool quantity = false;
  bool linesOfOrders = false;
};

const std::vector<TotalRule>& TotalRules() {
  static const std::vector<TotalRule> rules = {
      {"订单总金额", "kx_Trade", {"TradeValue"}, "G_Trade_TradeList", "AllTotal"},
      {"订单货款", "kx_Trade", {"Total"}, "G_Trade_TradeList", "GoodsTotal"},
      {"订单货品数量", "kx_TradeGoods", {"Count"}, "G_Trade_GoodsList", "SellCount", true, true},
      {"订单货品成本，即金额减利润", "kx_TradeGoods", {"Total", "-Profit"}, "G_Trade_GoodsList", "GoodsCost", false,
       true},
      {"库存数量", "kx_Goods", {"Stock"}, "G_Stock_Spec", "Stock", true},
      {"客户预存款", "kx_Customer", {"preDeposit"}, "G_Customer_CustomerList", "Balance"},
  };
  return rules;
}

// The 2.3 side: every record once, and the parts of it the rules leave out of 3.0 or write
// more than once, by the same rules the balance counts the lines by.
struct SourceTotal {
  Sum all;
  std::vector<Reason> rules;
  std::vector<Money> parts;  // per rule: left out, or for the last rule written once more

  Money Expected() const {
    Money expected = all.total;
    for (std::size_t i = 0; i < parts.size(); ++i) expected.ticks += (i + 1 == parts.size() ? 1 : -1) * parts[i].ticks;
    return expected;
  }
};

SourceTotal SourceSum(const UpgradeContext& run, const TotalRule& rule, const Parents& orders) {
  std::string columns = rule.linesOfOrders ? "TradeID" : "";
  for (const std::string& column : rule.sourceColumns) {
    columns += (columns.empty() ? "" : ",") + (column.starts_with("-") ? column.substr(1) : column);
  }
  SourceTotal total{{}, orders.Rules(), {}};
  total.parts.resize(total.rules.size());
  std::size_t first = rule.linesOfOrders ? 1 : 0;
  run.source.ForEachRow("select " + columns + " from " + rule.source, [&](const Row& row) {
    Sum record;
    for (std::size_t i = 0; i < rule.sourceColumns.size(); ++i) {
      record.Add(row.at(first + i), rule.sourceColumns[i].starts_with("-") ? -1 : 1);
    }
    total.all.total.ticks += record.total.ticks;
    total.all.unreadable += record.unreadable;
    if (!rule.linesOfOrders) return;
    auto [times, reason] = orders.Fate(AsciiLower(modes::ReadString(row.at(0))));
    if (times != 1) total.parts[reason].ticks += (times == 0 ? 1 : times - 1) * record.total.ticks;
  });
  return total;
}

Sum TargetSum(const UpgradeContext& run, const TotalRule& rule) {
  Sum sum;
  run.target.ForEachRow(std::string("select ") + rule.targetColumn + " from " + rule.target,
             [&](const Row& row) { sum.Add(row.at(0)); });
  return sum;
}

std::string Unreadable(const Sum& sum) {
  return sum.unreadable ? "（" + CountText(sum.unreadable) + " 个值不是数字，未计入）" : "";
}

// "2.3 合计 93，其中未升级 1（所属订单在2.3中不存在），应升级 92".
std::string SourceText(const SourceTotal& source, std::string (*number)(Money)) {
  std::string text = "2.3 合计 " + number(source.all.total) + Unreadable(source.all);
  std::string leftOut, extra;
  for (std::size_t i = 0; i < source.parts.size(); ++i) {
    if (source.parts[i] == Money{}) continue;
    std::string& list = i + 1 == source.parts.size() ? extra : leftOut;
    list += (list.empty() ? "" : "、") + number(source.parts[i]) + "（" + source.rules[i].rule + "）";
  }
  if (leftOut.empty() && extra.empty()) return text;
  if (!leftOut.empty()) text += "，其中未升级 " + leftOut;
  if (!extra.empty()) text += "，另多写 " + extra;
  return text + "，应升级 " + number(source.Expected());
}

std::string TotalLine(const UpgradeContext& run, const TotalRule& rule, const Parents& orders) {
  std::string (*number)(Money) = rule.quantity ? QuantityText : MoneyText;
  SourceTotal before = SourceSum(run, rule, orders);
  Sum after = TargetSum(run, rule);
  std::string from;
  for (const std::string& column : rule.sourceColumns) {
    from += column.starts_with("-") ? column : (from.empty() ? "" : "+") + column;
  }
  return "  " + std::string(rule.name) + "（" + rule.source + "." + from + " → " + rule.target + "." +
         rule.targetColumn + "）：" + SourceText(before, number) + "；3.0 " + number(after.total) + Unreadable(after) +
         "，" + (before.Expected() == after.total ? "相等" : "不相等");
}

}  // namespace

std::vector<std::string> UpgradeBalance::TotalLines() const {
  return Guarded([&] {
    Parents orders(SourceKeys(run_.source, "kx_Trade", "ID"), {}, "订单");
    Lines lines;
    for (const TotalRule& rule : TotalRules()) lines.push_back(TotalLine(run_, rule, orders));
    return lines;
  });
}

}  // namespace zv

#include "upgrade/UpgradeBalance.h"

#include <array>
#include <map>
#include <set>

#include "toolkit/AsciiCase.h"
#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"

namespace zv {
namespace {

// Rows the rules leave out of 3.0 (or, negative, write more than once), with the rule.
struct Reason {
  std::string rule;
  std::int64_t rows;
};

struct Flow {
  std::string source;
  std::int64_t read = 0;
  std::string target;
  std::vector<Reason> reasons;
};

std::int64_t TargetRows(Connection& target, const std::string& table) {
  return modes::ReadInteger(target.Select("select count(*) from " + table).rows.at(0).at(0));
}

// One column of a 2.3 table as keys; the 2.3 database compares them without ASCII case.
std::vector<std::string> SourceKeys(Connection& source, const std::string& table, const std::string& column,
                                    const std::string& where = "") {
  std::vector<std::string> keys;
  for (const Row& row : source.Select("select " + column + " from " + table + where).rows) {
    keys.push_back(AsciiLower(modes::ReadString(row.at(0))));
  }
  return keys;
}

std::map<std::string, std::int64_t> CountByKey(const std::vector<std::string>& keys) {
  std::map<std::string, std::int64_t> counts;
  for (const std::string& key : keys) ++counts[key];
  return counts;
}

void AddReason(Flow& flow, std::string rule, std::int64_t rows) {
  if (rows != 0) flow.reasons.push_back({std::move(rule), rows});
}

// A table whose every record becomes one 3.0 row.
Flow OneToOne(const UpgradeContext& run, const std::string& source, const std::string& key, const std::string& target) {
  return {source, static_cast<std::int64_t>(SourceKeys(run.source, source, key).size()), target, {}};
}

// Lines written once for each parent record that names them: lines whose parent is not
// there stay behind, lines of a parent key that repeats are written once per parent.
Flow LinesOf(const UpgradeContext& run, const std::string& source, const std::string& key, const std::string& target,
             const std::vector<std::string>& parents, const std::set<std::string>& parentsLeftBehind,
             const std::string& parentName) {
  std::map<std::string, std::int64_t> lines = CountByKey(SourceKeys(run.source, source, key));
  std::map<std::string, std::int64_t> perParent = CountByKey(parents);
  Flow flow{source, 0, target, {}};
  std::int64_t orphans = 0, ofLeftBehind = 0, repeated = 0;
  for (const auto& [parentKey, count] : lines) {
    flow.read += count;
    auto parent = perParent.find(parentKey);
    if (parent != perParent.end()) {
      repeated += (parent->second - 1) * count;
    } else if (parentsLeftBehind.count(parentKey)) {
      ofLeftBehind += count;
    } else {
      orphans += count;
    }
  }
  AddReason(flow, "所属" + parentName + "在2.3中不存在的", orphans);
  AddReason(flow, "所属" + parentName + "未升级的", ofLeftBehind);
  AddReason(flow, "所属" + parentName + "编号重复、随每条" + parentName + "各写一次而多出的", -repeated);
  return flow;
}

// The platform orders task 7 leaves behind, by the first rule that keeps each out.
constexpr const char* kAfter2010 = "TradeGetTime>#2011-01-01#";

Flow PlatformOrders(const UpgradeContext& run, std::vector<std::string>& kept, std::set<std::string>& leftBehind) {
  Flow flow{"es_TradeLog", 0, "G_API_TradeList", {}};
  std::vector<std::string> all = SourceKeys(run.source, "es_TradeLog", "OrderID");
  flow.read = static_cast<std::int64_t>(all.size());
  kept = SourceKeys(run.source, "es_TradeLog", "OrderID",
                    std::string(" where PostStatus<>4 and TradeStatus<>'等待卖家付款' and ") + kAfter2010);
  auto rows = [&](const std::string& where) {
    return static_cast<std::int64_t>(SourceKeys(run.source, "es_TradeLog", "OrderID", " where " + where).size());
  };
  std::int64_t old = rows(std::string("TradeGetTime is null or not ") + kAfter2010);
  std::int64_t posted = rows(std::string("PostStatus=4 and ") + kAfter2010);
  std::int64_t unpaid = rows(std::string("TradeStatus='等待卖家付款' and PostStatus<>4 and ") + kAfter2010);
  AddReason(flow, "2011年以前获取（或获取时间为空）的", old);
  AddReason(flow, "发货状态为 4 的", posted);
  AddReason(flow, "等待卖家付款的", unpaid);
  AddReason(flow, "发货状态或交易状态为空的",
            flow.read - static_cast<std::int64_t>(kept.size()) - old - posted - unpaid);
  std::set<std::string> keptSet(kept.begin(), kept.end());
  for (const std::string& key : all) {
    if (!keptSet.count(key)) leftBehind.insert(key);
  }
  return flow;
}

// "未写入：a 3 条、b 1 条；多写：c 2 条".
std::string ReasonsText(const std::vector<Reason>& reasons) {
  std::string left, extra;
  for (const Reason& reason : reasons) {
    std::string& list = reason.rows < 0 ? extra : left;
    list += (list.empty() ? "" : "、") + reason.rule + " " + std::to_string(reason.rows < 0 ? -reason.rows : reason.rows) +
            " 条";
  }
  std::string text = left.empty() ? "" : "未写入：" + left;
  if (!extra.empty()) text += (text.empty() ? "" : "；") + std::string("多写：") + extra;
  return text;
}

std::string FlowLine(const UpgradeContext& run, const Flow& flow) {
  std::int64_t written = TargetRows(run.target, flow.target);
  std::int64_t expected = flow.read;
  for (const Reason& reason : flow.reasons) expected -= reason.rows;
  std::string line = "  " + flow.source + " 读取 " + std::to_string(flow.read) + " 条 → " + flow.target + " 写入 " +
                     std::to_string(written) + " 条：";
  line += written == expected ? "相符" : "不符，按规则应为 " + std::to_string(expected) + " 条";
  std::string reasons = ReasonsText(flow.reasons);
  return line + (reasons.empty() ? "" : "（" + reasons + "）");
}

// Every goods record writes its goods row and five rows beside it, and a seventh row when
// its provider is found in 3.0.
std::string GoodsCompanions(const UpgradeContext& run, std::int64_t goods) {
  std::string line = "    每条货品另写 1 行：";
  bool first = true;
  for (const char* table : {"G_Goods_EditLog", "G_Goods_PriceCost", "G_Goods_GoodsSpec", "G_Stock_Spec",
                            "G_Stock_ChgLog"}) {
    std::int64_t rows = TargetRows(run.target, table);
    line += std::string(first ? "" : "、") + table + " " + std::to_string(rows) + (rows == goods ? "" : "（不符）");
    first = false;
  }
  return line + "；供应商在3.0中找到的货品再写 G_Goods_Provider 1 行，共 " +
         std::to_string(TargetRows(run.target, "G_Goods_Provider")) + " 行";
}

// A part of the report that cannot be computed names why instead of ending the report.
template <class Compute>
std::vector<std::string> Guarded(Compute compute) {
  try {
    return compute();
  } catch (const std::exception& e) {
    return {std::string("  无法核对：") + e.what()};
  }
}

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

std::string Exact(Money money) {
  std::int64_t ticks = money.ticks < 0 ? -money.ticks : money.ticks;
  std::string fraction = std::to_string(ticks % Money::kTicksPerUnit);
  return (money.ticks < 0 ? "-" : "") + std::to_string(ticks / Money::kTicksPerUnit) + "." +
         std::string(4 - fraction.size(), '0') + fraction;
}

// What must come across unchanged: 2.3 columns (a leading "-" subtracts one) against a
// 3.0 column. Lines count once for each order that names them, as the upgrade writes them.
struct TotalRule {
  const char* name;
  const char* source;
  std::vector<std::string> sourceColumns;
  const char* target;
  const char* targetColumn;
  bool linesOfOrders = false;
};

const std::vector<TotalRule>& TotalRules() {
  static const std::vector<TotalRule> rules = {
      {"订单总金额", "kx_Trade", {"TradeValue"}, "G_Trade_TradeList", "AllTotal"},
      {"订单货款", "kx_Trade", {"Total"}, "G_Trade_TradeList", "GoodsTotal"},
      {"订单货品数量", "kx_TradeGoods", {"Count"}, "G_Trade_GoodsList", "SellCount", true},
      {"订单货品成本（金额减利润）", "kx_TradeGoods", {"Total", "-Profit"}, "G_Trade_GoodsList", "GoodsCost", true},
      {"库存数量", "kx_Goods", {"Stock"}, "G_Stock_Spec", "Stock"},
      {"客户预存款", "kx_Customer", {"preDeposit"}, "G_Customer_CustomerList", "Balance"},
  };
  return rules;
}

Sum SourceSum(const UpgradeContext& run, const TotalRule& rule, const std::map<std::string, std::int64_t>& orders) {
  std::string columns = rule.linesOfOrders ? "TradeID" : "";
  for (const std::string& column : rule.sourceColumns) {
    columns += (columns.empty() ? "" : ",") + (column.starts_with("-") ? column.substr(1) : column);
  }
  Sum sum;
  for (const Row& row : run.source.Select("select " + columns + " from " + rule.source).rows) {
    std::size_t first = rule.linesOfOrders ? 1 : 0;
    std::int64_t times = 1;
    if (rule.linesOfOrders) {
      auto order = orders.find(AsciiLower(modes::ReadString(row.at(0))));
      times = order == orders.end() ? 0 : order->second;
    }
    for (std::int64_t n = 0; n < times; ++n) {
      for (std::size_t i = 0; i < rule.sourceColumns.size(); ++i) {
        sum.Add(row.at(first + i), rule.sourceColumns[i].starts_with("-") ? -1 : 1);
      }
    }
  }
  return sum;
}

Sum TargetSum(const UpgradeContext& run, const TotalRule& rule) {
  Sum sum;
  for (const Row& row : run.target.Select(std::string("select ") + rule.targetColumn + " from " + rule.target).rows) {
    sum.Add(row.at(0));
  }
  return sum;
}

std::string Unreadable(const Sum& sum) {
  return sum.unreadable ? "（" + std::to_string(sum.unreadable) + " 个值不是数字，未计入）" : "";
}

std::string TotalLine(const UpgradeContext& run, const TotalRule& rule, const std::map<std::string, std::int64_t>& orders) {
  Sum before = SourceSum(run, rule, orders);
  Sum after = TargetSum(run, rule);
  std::string from;
  for (const std::string& column : rule.sourceColumns) {
    from += column.starts_with("-") ? column : (from.empty() ? "" : "+") + column;
  }
  return "  " + std::string(rule.name) + "：2.3 " + Exact(before.total) + Unreadable(before) + "，3.0 " +
         Exact(after.total) + Unreadable(after) + "，" + (before.total == after.total ? "相等" : "不相等") + "（" +
         rule.source + "." + from + " → " + rule.target + "." + rule.targetColumn + "）";
}

}  // namespace

std::vector<std::string> TotalLines(const UpgradeContext& run) {
  return Guarded([&] {
    std::map<std::string, std::int64_t> orders = CountByKey(SourceKeys(run.source, "kx_Trade", "ID"));
    std::vector<std::string> lines;
    for (const TotalRule& rule : TotalRules()) lines.push_back(TotalLine(run, rule, orders));
    return lines;
  });
}

std::vector<std::string> BalanceLines(const UpgradeContext& run) {
  return Guarded([&] {
    std::vector<std::string> lines;
    if (!run.failedRecords.empty()) {
      // A record stops where its value fails: the rows written before that stay.
      lines.push_back("  注意：检查跳过了 " + std::to_string(run.failedRecords.size()) +
                      " 个无法转换的值所在的记录，这些记录可能只写入了一部分，相关的表和合计会显示不符。");
    }
    lines.push_back(FlowLine(run, OneToOne(run, "kx_Goods", "GoodsNO", "G_Goods_GoodsList")));
    lines.push_back(GoodsCompanions(run, TargetRows(run.target, "G_Goods_GoodsList")));
    std::vector<std::string> kits = SourceKeys(run.source, "kx_GoodsFit", "ID");
    lines.push_back(FlowLine(run, OneToOne(run, "kx_GoodsFit", "ID", "G_Goods_GoodsListFit")));
    lines.push_back(FlowLine(run, LinesOf(run, "kx_GoodsFit_Detail", "ID", "G_Goods_GoodsListFitDetail", kits, {}, "套装")));
    lines.push_back(FlowLine(run, OneToOne(run, "kx_Customer", "CustomerID", "G_Customer_CustomerList")));
    lines.push_back(FlowLine(run, OneToOne(run, "kx_CustomerScore", "Customer", "G_Customer_Score")));
    std::vector<std::string> orders = SourceKeys(run.source, "kx_Trade", "ID");
    lines.push_back(FlowLine(run, OneToOne(run, "kx_Trade", "ID", "G_Trade_TradeList")));
    lines.push_back(FlowLine(run, LinesOf(run, "kx_TradeGoods", "TradeID", "G_Trade_GoodsList", orders, {}, "订单")));
    lines.push_back(FlowLine(run, LinesOf(run, "kx_TradeLog", "TradeID", "G_Trade_Log", orders, {}, "订单")));
    std::vector<std::string> platformKept;
    std::set<std::string> platformLeft;
    lines.push_back(FlowLine(run, PlatformOrders(run, platformKept, platformLeft)));
    lines.push_back(FlowLine(
        run, LinesOf(run, "es_OrderDetail", "OrderID", "G_API_TradeGoods", platformKept, platformLeft, "原始订单")));
    for (auto [bills, lineTable, targetBills, targetLines] :
         {std::array{"kx_StockIN", "kx_StockIN_Detail", "G_Stock_StockIN", "G_Stock_StockINDetail"},
          std::array{"kx_StockOut", "kx_StockOut_Detail", "G_Stock_StockOut", "G_Stock_StockOutDetail"}}) {
      std::vector<std::string> billKeys = SourceKeys(run.source, bills, "ID");
      lines.push_back(FlowLine(run, OneToOne(run, bills, "ID", targetBills)));
      lines.push_back(FlowLine(run, LinesOf(run, lineTable, "ID", targetLines, billKeys, {}, "单据")));
    }
    return lines;
  });
}

}  // namespace zv

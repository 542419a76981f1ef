/*
 * Copies member grades, score settings, customers and score records, in an order the lookups
 * depend on. Customers find their grade by name among the rows of the first section, and score
 * records find their customer among the rows of the third. The three table copies build their
 * mappings once, with references to local ids that the callback fills before AppendRow reads them.
 * The score settings become key and value rows instead, each written through a query of its own.
 */
#include <algorithm>
#include <string>
#include <utility>

#include "steps/StepKit.h"
#include "steps/Steps.h"
#include "toolkit/Lookups.h"

// Task 5: member grades, the score settings, customers and their score records, on one
// source and one target query. Orders find their customer later by NickName, the 2.3
// customer id text written here.
namespace zv {
namespace {

void MemberGradesSection(StepQueries& q) {
  int id = 0;
  // Built once before the loop; the Held entry picks up each new id when the row is written. Name
  // takes the Grade text, by which CustomersSection later finds the grade.
  const Mapping mapping{
      Held("MemberGradeID", id),
      From("Name", "Grade"),
      From("Price", "Style"),
      From("Dis", "Dis", Mode::Currency, Mode::Currency),
      From("bScore", "bScore", Mode::Boolean, Mode::Boolean),
      Fixed("bAuto", true, Mode::Boolean),
      From("Score1", "Score1", Mode::Integer, Mode::Integer),
      From("Score2", "Score2", Mode::Integer, Mode::Integer),
  };
  ForEachRecord(
      q.context, q.source, "升级：kx_member_Grade", "select * from kx_member_Grade",
      [&] {
        id = AllocateSysId(q.context, "G_Cfg_MemberGrade", "MemberGradeID");
        ShowRecordDone(q.context);
        AppendRow(q.target, "G_Cfg_MemberGrade", mapping, q.source);
      },
      {"会员等级", "Grade"});
}

// Sets the first G_Cfg_Sys row of the key to the value, or adds the key when it is missing.
void WriteSysSetting(Connection& target, const std::string& key, const std::string& value) {
  Query setting(target);
  // The key goes in as a parameter, not as part of the SQL text.
  EditOrAppend(setting, "select * from G_Cfg_Sys where CfgKey=?", {key});
  // Needed when the row is new, since an appended row does not take the key from the select; on an
  // edited row it writes the key that was searched for.
  setting.FieldByName("CfgKey").SetAsString(key);
  setting.FieldByName("CfgValue").SetAsString(value);
  setting.Post();
}

void ScoreSettingsSection(StepQueries& q) {
  q.source.Close();
  q.source.SetSql("select ScoreStyle,bScore,bScore_Value,bIncludePostage from kx_baseInfo");
  q.source.Open();
  // Without a kx_baseInfo row no setting is written, and the target's own settings stay as they
  // are. If there are several rows, the first one counts.
  if (q.source.IsEmpty()) return;
  auto whole = [&](const char* column) { return std::to_string(q.source.FieldByName(column).AsInteger()); };
  auto yesNo = [&](const char* column) { return std::string(q.source.FieldByName(column).AsBoolean() ? "1" : "0"); };
  // All four values are read and converted before the first is written, so a source value that
  // fails to convert leaves no partial set of settings. Some keys differ from their columns:
  // bScore_Value becomes ScoreValue.
  const std::pair<const char*, std::string> settings[] = {
      {"ScoreStyle", whole("ScoreStyle")},
      {"bScore", yesNo("bScore")},
      {"ScoreValue", whole("bScore_Value")},
      {"ScoreIncludePostage", yesNo("bIncludePostage")},
  };
  for (const auto& [key, value] : settings) WriteSysSetting(q.context.target, key, value);
}

// The ids a customer record resolves before its row is written.
struct CustomerIds {
  // The mapping refers to these fields, so each record must set all four before its row is
  // written, or it would carry over the previous customer's ids.
  int customer = 0;
  int customerClass = 0;
  int memberGrade = 0;
  int seller = 0;
};

// The result refers into ids, so ids must outlive it and every copy of it. ArrearageValue is read
// as money but written as text, unlike the other amounts.
Mapping CustomerMapping(const CustomerIds& ids) {
  return {
      Held("CustomerID", ids.customer),
      From("RegTime", "RegTime", Mode::DateTime, Mode::DateTime),
      Held("ClassID", ids.customerClass),
      Held("MemberGradeID", ids.memberGrade),
      From("NickName", "customerID"),
      From("CustomerName", "Name"),
      From("Province", "province"),
      From("City", "City"),
      From("Town", "Area"),
      From("Adr", "Adr"),
      From("Zip", "Zip"),
      From("Tel", "Tel"),
      From("Email", "eMail"),
      From("QQ", "QQ"),
      From("Remark", "Remark"),
      From("MemberID", "memberID"),
      From("PyCode", "py"),
      From("BlackList", "blacklist", Mode::Boolean, Mode::Boolean),
      From("Style", "style"),
      From("Power", "purchasing_power"),
      From("Sensitive", "price_sensitive"),
      From("Feelings", "feelings"),
      From("Reserved1", "Reserved1"),
      From("Reserved2", "Reserved2"),
      From("Reserved3", "Reserved3"),
      Held("SellerID", ids.seller),
      Fixed("Operator", std::string("升级建立")),
      From("HintRemark", "Remark"),  // only for records whose HintRemark switch is on
      From("ArrearageValue", "ArrearageValue", Mode::Currency, Mode::String),
      From("LastTradeDate", "LastTradeDate"),
      From("TradeTotal", "amount_include_ship", Mode::Currency, Mode::Currency),
      From("TradeCount", "times"),
      From("GoodsTotal", "amount", Mode::Currency, Mode::Currency),
      From("Score", "score", Mode::Currency, Mode::Currency),
      From("ProfitTotal", "profit", Mode::Currency, Mode::Currency),
      From("Balance", "preDeposit", Mode::Currency, Mode::Currency),
  };
}

Mapping WithoutColumn(Mapping mapping, const std::string& target) {
  // Works on the by-value copy, so the caller's mapping keeps the column. The Held entries in the
  // copy still refer to the same ids, which lets one set of assignments serve both mappings.
  std::erase_if(mapping, [&](const ColumnMap& column) { return column.target == target; });
  return mapping;
}

void CustomersSection(StepQueries& q) {
  CustomerIds ids;
  UpgradeContext& context = q.context;
  // A customer without the switch leaves HintRemark to the 3.0 default.
  const Mapping withHint = CustomerMapping(ids);
  const Mapping withoutHint = WithoutColumn(withHint, "HintRemark");
  ForEachRecord(
      context, q.source, "升级：kx_Customer", "select * from kx_Customer",
      [&] {
        ids.customer = AllocateSysId(context, "G_Customer_CustomerList", "CustomerID");
        std::string className = Text(q.source, "Class");
        std::string grade = Text(q.source, "memberGrade");
        std::string seller = Text(q.source, "Seller");
        // These lookups search target tables by name, so the customer classes from the base data
        // task and the grades from MemberGradesSection must already be written.
        ids.customerClass = LookupId(context, "G_Cfg_CustomerClass", "ClassID", "ClassName", className);
        ids.memberGrade = LookupId(context, "G_Cfg_MemberGrade", "MemberGradeID", "Name", grade);
        ids.seller = LookupId(context, "G_Cfg_StaffList", "StaffID", "Name", seller);
        ShowRecordDone(context);
        // When the switch is on, Remark is copied to HintRemark as well as to its own column; when
        // it is off, HintRemark is left out of the row.
        bool hint = q.source.FieldByName("HintRemark").AsBoolean();
        AppendRow(q.target, "G_Customer_CustomerList", hint ? withHint : withoutHint, q.source);
      },
      {"客户编号", "customerID"});
}

void ScoreRecordsSection(StepQueries& q) {
  int customerId = 0;
  const Mapping mapping{
      Held("CustomerID", customerId),
      From("ChargeTime", "Date", Mode::DateTime, Mode::DateTime),
      From("Score", "Score", Mode::Currency, Mode::Currency),
      From("Summary", "Remark"),
  };
  ForEachRecord(
      q.context, q.source, "升级：kx_CustomerScore", "select * from kx_CustomerScore",
      [&] {
        std::string customer = Text(q.source, "Customer");
        // The score record's Customer text is matched against NickName, which CustomersSection
        // filled from customerID. The id is set before AppendRow, since the mapping reads it
        // during the write.
        customerId = LookupId(q.context, "G_Customer_CustomerList", "CustomerID", "NickName", customer);
        ShowRecordDone(q.context);
        AppendRow(q.target, "G_Customer_Score", mapping, q.source);
      },
      {"客户编号", "Customer"});
}

}  // namespace

void UpgradeCustomers(UpgradeContext& context) {
  StepQueries q(context);
  MemberGradesSection(q);
  ScoreSettingsSection(q);
  CustomersSection(q);
  ScoreRecordsSection(q);
}

}  // namespace zv

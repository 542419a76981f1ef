#include <string>
#include <string_view>
#include <utility>

#include "steps/StepKit.h"
#include "steps/Steps.h"
#include "toolkit/Lookups.h"

// Task 10: mail templates, with the 2.3 terms of their title and body reworded as 3.0 has them.
namespace zv {
namespace {

// Every occurrence of `searched`, left to right. In UTF-8 a match of whole characters can
// only begin at a character's first byte, so a byte search never splits a character.
std::string ReplaceAll(std::string text, std::string_view searched, std::string_view replacement) {
  for (std::size_t at = text.find(searched); at != std::string::npos;
       at = text.find(searched, at + replacement.size())) {
    text.replace(at, searched.size(), replacement);
  }
  return text;
}

std::string RewriteTemplateText(std::string text) {
  static constexpr std::pair<std::string_view, std::string_view> kRewordings[] = {
      {"商品", "货品"},         {"包裹编号", "货运单号"}, {"发货方式", "货运方式"},
      {"实际收款", "实收金额"}, {"交易编码", "订单编号"},
  };
  for (auto [searched, replacement] : kRewordings) text = ReplaceAll(std::move(text), searched, replacement);
  return text;
}

ColumnMap Reworded(const char* target, const char* column) {
  return Computed(target, Mode::String,
                  [column](Query& s) { return RewriteTemplateText(s.FieldByName(column).AsString()); });
}

}  // namespace

void UpgradeMailTemplates(UpgradeContext& context) {
  int id = 0;
  const Mapping mapping{
      Held("TemplateID", id),
      Reworded("MailTitle", "Name"),
      Reworded("MailBody", "Content"),
      Fixed("bHTML", false, Mode::Boolean),
      From("TemplateName", "Name"),
  };
  Query source(context.source), target(context.target);
  ForEachRecord(
      context, source, "升级：kx_MailTemplate", "select * from kx_MailTemplate",
      [&] {
        context.frame.ProcessMessages();
        id = AllocateSysId(context.target, "G_Cfg_MailTemplate", "TemplateID");
        context.frame.StepProgress();
        AppendRow(target, "G_Cfg_MailTemplate", mapping, source);
      },
      {"模板名称", "Name"});
}

}  // namespace zv

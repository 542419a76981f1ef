#include <string>
#include <vector>

#include "steps/PictureFiles.h"
#include "steps/StepKit.h"
#include "steps/Steps.h"
#include "toolkit/Lookups.h"

// Task 12: the goods picture records, and their files copied from the 2.3 picture folder
// into the 3.0 file folder.
namespace zv {
namespace {

// The picture files that could not be copied: how many, and the first few with their reason.
class UncopiedPictures {
 public:
  void Add(const std::string& name, const std::string& reason) {
    if (++count_ <= kNamed) named_ += (named_.empty() ? "" : "；") + name + "（" + reason + "）";
  }

  void Report(UpgradeContext& context) const {
    if (count_ == 0) return;
    context.notices.push_back("kx_Pic_Path 中有 " + std::to_string(count_) + " 个图片文件未能复制" +
                              (count_ > kNamed ? "，前 " + std::to_string(kNamed) + " 个：" : "：") + named_);
  }

 private:
  static constexpr int kNamed = 5;
  int count_ = 0;
  std::string named_;
};

// The folders as they stand now; without both, no file is copied.
void CopyPicture(UpgradeContext& context, const std::string& name, UncopiedPictures& uncopied) {
  if (!context.pictureFolders) return;
  std::string from = context.pictureFolders->From(), to = context.pictureFolders->To();
  if (from.empty() || to.empty()) return;
  if (std::string reason = CopyPictureFile(from, to, name); !reason.empty()) uncopied.Add(name, reason);
}

}  // namespace

void UpgradePictures(UpgradeContext& context) {
  const Mapping mapping{
      From("PicIndex", "PicIndex"),
      From("PicName", "Title"),
      Computed("GoodsID", Mode::Integer,
               [&](Query& s) {
                 std::string goodsNo = s.FieldByName("GoodsNO").AsString();
                 return std::int64_t{LookupId(context, "G_Goods_GoodsList", "GoodsID", "GoodsNO", goodsNo)};
               }),
  };
  UncopiedPictures uncopied;
  Query source(context.source), target(context.target);
  ForEachRecord(
      context, source, "升级：kx_Pic_Path", "select * from kx_Pic_Path",
      [&] {
        ShowRecordDone(context);
        AppendRow(target, "G_Goods_Pic", mapping, source);
        CopyPicture(context, source.FieldByName("PicIndex").AsString(), uncopied);
      },
      {"货品编号", "GoodsNO"});
  uncopied.Report(context);
}

}  // namespace zv

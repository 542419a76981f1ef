/*
 * Builds a whole shop database from an order count and a seed, giving the same rows for the same
 * two numbers. A Generator owns the database and one random sequence; Make runs its steps in a set
 * order, because later ones pick from what earlier ones left in providers_, goods_ and customers_.
 * Each order is first worked out as an Order with its money in cents, then written as rows to the
 * shop's tables and, for some shops, to the platform tables as well. Adding, removing or moving a
 * single random draw shifts the values that follow it.
 */
#include "mdbgen/Synthetic23.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mdbgen/Schema23.h"

namespace zv::mdbgen {
namespace {

const Value N;  // NULL

// splitmix64: quick, and the same sequence on every platform and library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    // The state itself only steps by a constant; the mixing works on the copy z. Unsigned
    // arithmetic wraps, so overflow here is well defined.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. A zero n would divide by zero, so callers must not pass an empty choice.
  int Below(std::size_t n) { return static_cast<int>(Next() % n); }
  // Both ends are included: Between(2, 5) draws Below(4), which is 0 to 3, and gives 2 to 5.
  int Between(int low, int high) { return low + Below(static_cast<std::size_t>(high - low + 1)); }
  // Chance(30) is true for the rolls 0 to 29 out of 100. It uses up one draw whatever the outcome.
  bool Chance(int percent) { return Below(100) < percent; }
  // The result refers into the caller's items, which must not be empty and must outlive its use.
  template <class T>
  const T& Pick(std::span<const T> items) { return items[Below(items.size())]; }
  template <class T, std::size_t Size>
  const T& Pick(const T (&items)[Size]) { return items[Below(Size)]; }

 private:
  std::uint64_t state_;
};

// A choice and its share. Shares are relative to the sum of their own list, so they need not add
// up to 100.
struct Weighted {
  const char* text;
  int weight;
};

template <std::size_t Size>
const char* PickWeighted(Random& random, const Weighted (&items)[Size]) {
  int total = 0;
  for (const Weighted& item : items) total += item.weight;
  // Example with kBillStatuses (80, 15, 5): a roll of 85 is not below 80, so it becomes 5; that is
  // below 15 and picks the second entry.
  int roll = random.Below(static_cast<std::size_t>(total));
  for (const Weighted& item : items) {
    if (roll < item.weight) return item.text;
    roll -= item.weight;
  }
  // The loop returns for each roll below the total, so this just gives the function a value on its
  // last path.
  return items[Size - 1].text;
}

// A row built from a braced list of cells: the cells are evaluated in the order written,
// which keeps the random draws in a fixed order, and each is moved into place.
class RowOf {
 public:
  // Use it with braces: with parentheses the arguments would be evaluated in no fixed order, and
  // the draws among them could change places.
  template <class... Cells>
  explicit RowOf(Cells&&... cells) {
    row_.reserve(sizeof...(cells));
    (row_.emplace_back(std::forward<Cells>(cells)), ...);
  }
  // Works on temporaries only, since the row is moved out and the object is left without it.
  operator Row() && { return std::move(row_); }

 private:
  Row row_;
};

// Money counts ten-thousandths of a yuan, so 150 cents become 15000.
Money Yuan(std::int64_t cents) { return Money{cents * 100}; }
// For amounts whose column is Text, such as the cost prices in kx_Goods.
std::string YuanText(std::int64_t cents) { return Yuan(cents).ToText(); }
// A negative number of minutes gives an earlier time; orders use that for the time they were
// registered.
DateTime Later(DateTime time, std::int64_t minutes) { return DateTime{time.millis + minutes * 60'000}; }

// Padded(7, 3) gives "007". A number wider than the width is kept whole, not cut. The value should
// not be negative, as the zeros would go in front of the sign.
std::string Padded(std::int64_t value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

struct Place {
  const char* province;
  const char* city;
  const char* area;
  const char* zip;
};

// A class path of three levels with what its goods are like.
struct Leaf {
  const char* top;
  const char* middle;
  const char* name;
  const char* unit;
  // In whole yuan, both ends included; MakeGoods turns them into cents.
  int lowPrice;
  int highPrice;
  // Views one of the static arrays below and must have at least one entry, because MakeGoods picks
  // from it.
  std::span<const char* const> specs;
};

struct Shop {
  const char* name;
  const char* type;
  const char* tradePrefix;
  const char* chargeType;
  // A share out of 100: PickShop rolls 0 to 99, so the weights of kShops should add up to exactly
  // 100.
  int weight;
};

constexpr const char* kSizes[] = {"S", "M", "L", "XL", "XXL"};
constexpr const char* kKidSizes[] = {"90cm", "100cm", "110cm", "120cm"};
constexpr const char* kColours[] = {"黑色", "白色", "红色", "蓝色", "粉色"};
constexpr const char* kCapacities[] = {"4G", "8G", "16G", "32G"};
constexpr const char* kShoeSizes[] = {"35", "36", "37", "38", "39"};
constexpr const char* kBedSizes[] = {"1.5米床", "1.8米床"};
// Goods without a spec still need one entry to pick, and that entry is the empty text.
constexpr const char* kNoSpec[] = {""};

// The order matters: AddClasses numbers classes as it first meets them, so moving a line changes
// the codes.
const Leaf kLeaves[] = {
    {"服装", "男装", "T恤", "件", 29, 129, kSizes},        {"服装", "男装", "衬衫", "件", 59, 259, kSizes},
    {"服装", "女装", "连衣裙", "件", 69, 399, kSizes},     {"服装", "女装", "卫衣", "件", 59, 199, kSizes},
    {"服装", "童装", "套装", "套", 39, 159, kKidSizes},    {"数码配件", "手机配件", "手机壳", "个", 9, 59, kColours},
    {"数码配件", "手机配件", "贴膜", "张", 5, 39, kNoSpec}, {"数码配件", "电脑周边", "鼠标", "个", 19, 199, kColours},
    {"数码配件", "电脑周边", "U盘", "个", 29, 159, kCapacities}, {"鞋包", "女鞋", "单鞋", "双", 59, 299, kShoeSizes},
    {"鞋包", "箱包", "双肩包", "个", 69, 399, kColours},   {"家居", "厨房", "保鲜盒", "套", 15, 89, kNoSpec},
    {"家居", "床品", "四件套", "套", 99, 599, kBedSizes},
};

// The type texts are compared literally in AddShops and AddPlatformOrder; a change here has to be
// made there too.
const Shop kShops[] = {
    {"悦享生活馆", "淘宝网", "7", "支付宝", 30},    {"潮流前线男装", "淘宝网", "8", "支付宝", 25},
    {"数码小铺", "淘宝网", "9", "支付宝", 15},      {"拍拍优品汇", "拍拍网", "PP", "财付通", 15},
    {"Lucky Outlet", "易趣网", "EB", "PayPal", 5}, {"实体门店", "门店", "MD", "现金", 10},
};

const Place kPlaces[] = {
    {"浙江省", "杭州市", "西湖区", "310012"}, {"浙江省", "宁波市", "鄞州区", "315100"},
    {"江苏省", "南京市", "鼓楼区", "210008"}, {"江苏省", "苏州市", "工业园区", "215021"},
    {"上海", "上海市", "浦东新区", "200120"}, {"北京", "北京市", "朝阳区", "100020"},
    {"广东省", "广州市", "天河区", "510620"}, {"广东省", "深圳市", "南山区", "518052"},
    {"四川省", "成都市", "武侯区", "610041"}, {"湖北省", "武汉市", "洪山区", "430070"},
    {"山东省", "青岛市", "市南区", "266001"}, {"福建省", "厦门市", "思明区", "361001"},
    {"河南省", "郑州市", "金水区", "450000"}, {"辽宁省", "大连市", "中山区", "116001"},
    {"陕西省", "西安市", "雁塔区", "710061"}, {"重庆", "重庆市", "渝中区", "400010"},
};

constexpr const char* kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "马",
                                     "朱", "胡", "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋", "唐", "许"};
constexpr const char* kGivenNames[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰",
                                       "娟", "涛", "明", "超", "秀", "霞", "平", "刚", "英", "华", "文", "辉", "燕"};
constexpr const char* kNickHeads[] = {"快乐", "可爱", "阳光", "安静", "淘气", "小小", "甜蜜", "飞翔", "微笑", "蓝色",
                                      "幸福", "懒懒"};
constexpr const char* kNickTails[] = {"小猪", "猫咪", "兔子", "宝贝", "天使", "鱼儿", "星星", "女孩", "男孩", "妈咪",
                                      "书虫", "果冻"};
constexpr const char* kStreets[] = {"人民路", "中山路", "解放路", "建设路", "和平路", "文化路", "新华路", "青年路",
                                    "长江路", "黄河路", "学府路", "科技路", "东风路", "世纪大道", "滨江路"};
constexpr const char* kAdjectives[] = {"纯棉", "韩版", "修身", "加厚", "新款", "复古", "百搭", "简约", "潮流",
                                       "经典", "时尚", "休闲"};
constexpr const char* kOrigins[] = {"浙江义乌", "广东广州", "广东深圳", "江苏常熟", "福建泉州", "浙江温州"};
constexpr const char* kProviderCities[] = {"广州", "义乌", "深圳", "杭州", "温州", "泉州"};
constexpr const char* kProviderWords[] = {"鑫", "华", "盛", "达", "隆", "兴", "恒", "源"};
constexpr const char* kProviderKinds[] = {"服饰有限公司", "电子批发部", "皮具厂", "家居用品店", "贸易公司"};
constexpr const char* kLogistics[] = {"申通快递", "圆通速递", "中通速递", "韵达快运", "顺丰速运", "EMS", "宅急送",
                                      "天天快递"};
constexpr const char* kPlaceNames[] = {"A区-01", "A区-02", "A区-03", "A区-04", "A区-05",
                                       "B区-01", "B区-02", "B区-03", "B区-04", "B区-05"};
// AddFlagsAndFields pairs these by position with its list of colours.
constexpr const char* kFlags[] = {"加急", "已退款", "待补货", "赠品单", "老客户", "问题单"};
constexpr const char* kCustomerClasses[] = {"普通客户", "批发客户", "VIP客户", "代理商"};
// The same names are written out again as the rows of kx_member_Grade; both lists must agree for a
// customer's grade to be found.
constexpr const char* kGrades[] = {"普通会员", "银卡会员", "金卡会员", "钻石会员"};
constexpr const char* kOperators[] = {"admin", "小王", "小李", "客服小美"};
constexpr const char* kNeeds[] = {"请尽快发货", "不要发EMS", "送人的，不要放发票", "周末送货", "包装好一点"};
constexpr const char* kStockOutReasons[] = {"销售出库", "报损", "退货给供应商", "盘点调整"};

// MakeOrder compares these texts to decide whether an order is paid and sent. The empty one gives
// some orders a blank status.
const Weighted kTradeStatuses[] = {{"收款发货", 60}, {"收款结算", 10}, {"确认订单", 8}, {"交易取消", 8},
                                   {"已发货", 6},    {"待付款", 5},    {"", 3}};
const Weighted kGoodsStatuses[] = {{"正常", 70}, {"新品", 8}, {"特价", 5}, {"促销", 5},
                                   {"缺货", 5},  {"停产", 3}, {"", 4}};
const Weighted kBillStatuses[] = {{"已审核", 80}, {"待审核", 15}, {"被取消", 5}};

struct Goods {
  std::string no;
  std::string name;
  std::string spec;
  const char* unit;
  const char* place;  // nullptr: not shelved
  std::int64_t price;  // cents
  std::int64_t cost;   // cents
  double weight;
};

// The nickname is the key that orders and score rows use to refer to a customer. The place points
// into kPlaces, which lasts as long as the program.
struct Customer {
  std::string nick;
  std::string name;
  std::string adr;
  std::string phone;
  const Place* place;
};

// Points into goods_, so no goods may be added or removed while an order exists.
struct Line {
  const Goods* goods;
  int count;
  std::int64_t price;  // cents
};

// What one order is about; its rows are made from it. Money in cents.
struct Order {
  int index;
  const Shop* shop;
  const Customer* customer;
  const char* logistic;
  const char* status;
  std::string id;
  std::string tradeNo;
  DateTime time;
  bool paid = false;
  bool sent = false;
  // The sum of price times count over the lines, before postage is added and the favour taken off.
  std::int64_t total = 0;
  std::int64_t cost = 0;
  std::int64_t postage = 0;
  std::int64_t favour = 0;
  double weight = 0.1;  // the packing
  std::vector<Line> lines = {};
};

// Class codes grow by two digits a level, numbering the children of each class from 01.
struct ClassCodes {
  std::map<std::string, std::string> byPath;  // "服装>>男装" to "0101"
  std::map<std::string, int> children;        // a code to the number of its children so far
};

// Good for one database: the steps append to database_ and to the lists they share, and Make gives
// the database away at the end.
class Generator {
 public:
  // The order count must not be negative, since AddOrders turns it into a size.
  Generator(int orders, std::uint32_t seed) : orders_(orders), random_(seed) {
    database_.tables = Schema23Tables();
    database_.password = "pelmur";
  }

  JetDatabase Make() {
    AddSettingsAndLists();
    AddShops();
    AddPartners();
    AddFlagsAndFields();
    AddClasses();
    // Sizes follow the number of orders, with a minimum for small ones: 10000 orders give 200
    // goods, 10 kits, 3333 customers, 100 stock-in bills, 50 stock-out bills and 5 notes. Kits are
    // counted from goods_, so the goods must come first.
    AddGoods(std::max(50, orders_ / 50));
    AddKits(std::max(3, static_cast<int>(goods_.size()) / 20));
    AddCustomers(std::max(10, orders_ / 3));
    AddOrders();
    AddStockIn(std::max(3, orders_ / 100));
    AddStockOut(std::max(3, orders_ / 200));
    AddOffice(std::max(3, orders_ / 2000));
    // A member is not moved on return by itself, so std::move saves copying all the rows.
    return std::move(database_);
  }

 private:
  // The five tables an order writes to, looked up once instead of by name for each order. The
  // references hold as long as no table is added to the database.
  struct OrderTables {
    std::vector<Row>& orders;
    std::vector<Row>& lines;
    std::vector<Row>& logs;
    std::vector<Row>& platformOrders;
    std::vector<Row>& platformLines;
  };

  // Throws std::out_of_range for a name the schema does not have.
  std::vector<Row>& Rows(std::string_view table) { return FindTable(database_, table).rows; }

  // Each draw is a statement of its own: the operands of + are evaluated in no fixed order.
  std::string PersonName() {
    std::string name = random_.Pick(kSurnames);
    name += random_.Pick(kGivenNames);
    if (random_.Chance(60)) name += random_.Pick(kGivenNames);
    return name;
  }

  std::string Street() {
    std::string street = random_.Pick(kStreets);
    street += std::to_string(random_.Between(1, 999));
    return street + "号";
  }

  std::string Mobile() { return "13" + Padded(random_.Between(0, 999'999'999), 9); }

  std::string Letters(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('A' + random_.Below(26));
    return text;
  }

  // A random minute within the given number of days from the first of the month. The - 1 keeps it
  // inside the span: one day gives the minutes 0 to 1439.
  DateTime DayIn(int year, int month, int days) {
    return Later(DateTime::FromParts(year, month, 1), random_.Between(0, days * 24 * 60 - 1));
  }

  // Needs AddGoods to have run, as picking from an empty list would divide by zero.
  const Goods& AnyGoods() { return random_.Pick(std::span<const Goods>(goods_)); }
  const std::string& AnyProvider() { return random_.Pick(std::span<const std::string>(providers_)); }

  void AddSettingsAndLists() {
    Rows("kx_baseInfo").push_back(Row{true, false, 1, true, 1, false});
    for (const char* place : kPlaceNames) Rows("kx_place").push_back(Row{place});
    for (const char* spec : kSizes) Rows("kx_SpecList").push_back(Row{spec});
    for (const char* colour : kColours) Rows("kx_ColorList").push_back(Row{colour});
    for (const char* name : kCustomerClasses) Rows("kx_CustomerClass").push_back(Row{name});
    for (const char* unit : {"个", "件", "套", "双", "张", "盒"}) Rows("kx_Unit").push_back(Row{unit});
    for (const char* reason : kStockOutReasons) Rows("kx_StockOut_Reason").push_back(Row{reason});
    for (const char* reason : {"采购入库", "退货入库", "盘点调整"}) Rows("kx_StockIN_Reason").push_back(Row{reason});
    // The score ranges join without gaps: one grade ends at 999 and the next starts at 1000.
    Rows("kx_member_Grade") = {
        {"普通会员", "零售价", 1.0, true, 0, 999},         {"银卡会员", "会员价", 0.95, true, 1000, 4999},
        {"金卡会员", "会员价", 0.9, true, 5000, 19999},    {"钻石会员", "会员价", 0.85, true, 20000, 999999},
    };
  }

  void AddShops() {
    for (const Shop& shop : kShops) {
      // Made a string_view so that == compares the text; two const char pointers would be compared
      // by address.
      bool taobao = std::string_view(shop.type) == "淘宝网";
      bool paipai = std::string_view(shop.type) == "拍拍网";
      // Picked once, so that zip, province, city and area belong together.
      const Place& place = random_.Pick(kPlaces);
      Rows("kx_Shop").push_back(RowOf{
          shop.name, shop.type, N, PersonName(), Street(), place.zip, Mobile(), N, N, N, true, place.province,
          place.city, place.area, 0.0, N, N, shop.chargeType,
          taobao ? Value(Padded(random_.Below(99'999'999), 8)) : N, taobao ? Value("sandbox" + Letters(16)) : N,
          paipai ? Value(Padded(random_.Below(999'999'999), 9)) : N, paipai ? Value(Letters(32)) : N, N, N});
    }
  }

  void AddPartners() {
    int providers = std::max(5, orders_ / 1000);
    for (int i = 0; i < providers; ++i) {
      std::string name = random_.Pick(kProviderCities);
      name += random_.Pick(kProviderWords);
      name += random_.Pick(kProviderKinds);
      // Copied here before the row takes the string; goods and stock bills refer to providers by
      // this name.
      providers_.push_back(name);
      Rows("kx_Provider").push_back(RowOf{std::move(name), PersonName(), "0571-8" + Padded(random_.Below(9'999'999), 7),
                                          N, N, Street(), N, N, N, random_.Pick(kLeaves).name});
    }
    for (const char* logistic : kLogistics) {
      Rows("kx_SndStyle").push_back(RowOf{logistic, PersonName(), random_.Chance(50), Mobile(), N});
    }
    Rows("kx_packageList") = {{"小纸箱", Yuan(150), 0.2}, {"中纸箱", Yuan(250), 0.35}, {"大纸箱", Yuan(400), 0.6},
                              {"气泡袋", Yuan(30), 0.02},  {"礼品盒", Yuan(500), 0.3}};
  }

  void AddFlagsAndFields() {
    // One colour for each entry of kFlags, matched by index. A flag added there needs a colour
    // here, or the loop would read past the end.
    const std::int64_t colours[] = {255, 8421504, 33023, 16711935, 65280, 16711680};
    for (std::size_t i = 0; i < std::size(kFlags); ++i) {
      Rows("kx_TradeFlag").push_back(Row{static_cast<int>(i + 1), kFlags[i], colours[i], 16777215});
    }
    Rows("kx_MyField") = {
        {"自定义1", "客户来源", "朋友介绍", "搜索", "老客户", "广告", N},
        {"自定义2", "尺码偏好", "S", "M", "L", "XL", "XXL"},
        {"自定义3", "备用", N, N, N, N, N},
        {"自定价1", "VIP价", N, N, N, N, N},
        {"自定价2", "代理价", N, N, N, N, N},
        {"自定价3", "团购价", N, N, N, N, N},
    };
    Rows("kx_GoodsDesc").push_back(Row{"<p>{货品名称}</p><p>本店商品均为正品，支持七天无理由退换货。</p>", true});
  }

  void AddClasses() {
    ClassCodes codes;
    for (const Leaf& leaf : kLeaves) {
      std::string top = leaf.top;
      std::string middle = top + ">>" + leaf.middle;
      // Parents go first, because AddClass looks up the parent's code by its path. Leaves that
      // share a top or middle class repeat these calls, and the repeats do nothing.
      AddClass(codes, "", top, leaf.top);
      AddClass(codes, top, middle, leaf.middle);
      AddClass(codes, middle, middle + ">>" + leaf.name, leaf.name);
    }
  }

  // Adds a class once. The first leaf gives its top class code 01 at level 0, its middle class
  // 0101 at level 1 and itself 010101 at level 2; the next leaf of that middle class gets 010102.
  void AddClass(ClassCodes& codes, const std::string& parent, const std::string& path, const char* name) {
    if (codes.byPath.contains(path)) return;
    std::string father = parent.empty() ? "" : codes.byPath[parent];
    // A class seen for the first time as a parent starts from zero here, so its first child is
    // number 1.
    int order = ++codes.children[father];
    std::string code = father + Padded(order, 2);
    codes.byPath[path] = code;
    // Two digits a level make the length of the father's code tell the depth. This holds up to 99
    // children per class, since Padded would let a third digit through.
    std::string level = std::to_string(father.size() / 2);
    Rows("kx_GoodsClass").push_back(RowOf{name, std::move(code), std::move(level), std::move(father), order});
  }

  Goods MakeGoods(int index, const Leaf& leaf) {
    std::int64_t price = random_.Between(leaf.lowPrice, leaf.highPrice) * 100;
    // Half of the prices end ten cents lower: 2900 becomes 2890.
    if (random_.Chance(50)) price -= 10;
    // The cost is 40 to 70 percent of the price, rounded down to a cent: 55 percent of 2890 is
    // 1589.
    std::int64_t cost = price * random_.Between(40, 70) / 100;
    const char* place = random_.Chance(80) ? random_.Pick(kPlaceNames) : nullptr;
    std::string name = random_.Pick(kAdjectives);
    return Goods{"SP" + Padded(index + 1, 5), name + leaf.name, random_.Pick(leaf.specs), leaf.unit, place, price,
                 cost, random_.Between(5, 150) / 100.0};
  }

  void AddGoods(int count) {
    goods_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const Leaf& leaf = random_.Pick(kLeaves);
      const Goods& g = goods_.emplace_back(MakeGoods(i, leaf));
      std::string path = std::string(leaf.top) + ">>" + leaf.middle + ">>" + leaf.name;
      // Cost prices, stock and the alarm quantity go in as text to match their columns. The other
      // prices derive from the retail price by integer division: 2890 cents give 2167 wholesale,
      // 2601 for members and a score of 2.
      Rows("kx_Goods").push_back(RowOf{
          g.no, std::move(path), YuanText(g.cost), g.place ? Value(g.place) : N, PickWeighted(random_, kGoodsStatuses),
          std::to_string(random_.Between(0, 500)), AnyProvider(), YuanText(g.cost), "GY-" + Padded(i + 1, 5),
          random_.Chance(70) ? Value("10") : N, g.name, g.spec, g.unit, Yuan(g.price), Yuan(g.price * 3 / 4),
          Yuan(g.price * 9 / 10), Yuan(0), Yuan(0), Yuan(0), static_cast<int>(g.price / 1000), "0",
          "69" + Padded(random_.Below(99'999'999), 11), random_.Pick(kOrigins), g.weight, Letters(4),
          g.name + " " + g.spec, N, N, N, false});
    }
  }

  void AddKits(int count) {
    for (int i = 0; i < count; ++i) {
      std::string id = std::to_string(i + 1);
      std::int64_t price = 0;
      int members = random_.Between(2, 3);
      for (int m = 0; m < members; ++m) {
        const Goods& g = AnyGoods();
        // Each part is rounded before it is added, exactly as in its detail row, so the kit's
        // price equals the sum of its details.
        price += g.price * 9 / 10;
        Rows("kx_GoodsFit_Detail").push_back(RowOf{id, g.no, g.spec, Yuan(g.price * 9 / 10), 1.0, g.unit});
      }
      std::string name = "超值组合套装" + std::to_string(i + 1);
      // Comes after the details because it needs the finished price, and because it moves the id
      // that they still copied.
      Rows("kx_GoodsFit").push_back(RowOf{std::move(id), "TZ" + Padded(i + 1, 4), std::move(name), Yuan(price),
                                          Yuan(price * 3 / 4), Yuan(0), Yuan(0), Yuan(0), Yuan(price * 9 / 10), N, N,
                                          N, N});
    }
  }

  // Nicknames end in the customer's number, so each is found once; a few carry a quote.
  void AddCustomers(int count) {
    customers_.reserve(static_cast<std::size_t>(count));
    std::vector<Row>& rows = Rows("kx_Customer");
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      std::string nick = random_.Chance(1) ? "I'm" : "";
      nick += random_.Pick(kNickHeads);
      nick += random_.Pick(kNickTails);
      // The name parts contain no digits, so the number at the end is enough to keep nicknames
      // apart.
      nick += std::to_string(1000 + i);
      // Orders keep pointers to these entries, so no customer may be added once orders are being
      // made.
      customers_.push_back(Customer{std::move(nick), PersonName(), Street(), Mobile(), &random_.Pick(kPlaces)});
      rows.push_back(CustomerRow(customers_.back(), i));
    }
    // Half as many score entries as customers, each for a customer picked at random: one may get
    // several and another none. Redeemed points are negative.
    for (int i = 0; i < count / 2; ++i) {
      const Customer& c = random_.Pick(std::span<const Customer>(customers_));
      bool redeem = random_.Chance(20);
      Rows("kx_CustomerScore").push_back(RowOf{c.nick, DayIn(2010, 6, 300),
                                               random_.Between(10, 500) * (redeem ? -1.0 : 1.0),
                                               redeem ? "积分兑换礼品" : "订单积分"});
    }
  }

  Row CustomerRow(const Customer& c, int index) {
    int times = random_.Between(0, 12);
    // Drawn independently of the orders made later, so these totals do not add up from kx_Trade.
    // Three trades averaging 5000 cents give 15000, or 18000 with ten yuan of shipping each, a
    // score of 150 and a profit of 4500. With no trades the amount is zero and the last trade date
    // is NULL.
    std::int64_t amount = times * random_.Between(3000, 30000);
    return RowOf{random_.Pick(kCustomerClasses), random_.Pick(kGrades), N, DayIn(2008, 1, 1200), c.nick, c.name,
                 c.place->province, c.place->city, c.place->area, c.adr, c.place->zip, c.phone,
                 random_.Chance(30) ? Value(Padded(random_.Below(999'999'999), 9) + "@qq.com") : N,
                 random_.Chance(40) ? Value(std::to_string(random_.Between(10000, 999'999'999))) : N, N,
                 "M" + Padded(index + 1, 6), Letters(2), random_.Chance(1), N, N, N, N, N, N, N, false, Yuan(0),
                 times ? Value(DayIn(2010, 1, 450)) : N, Yuan(amount + times * 1000), times, Yuan(amount),
                 static_cast<double>(amount / 100), Yuan(amount * 3 / 10), Yuan(0)};
  }

  void AddOrders() {
    auto size = static_cast<std::size_t>(orders_);
    Rows("kx_Trade").reserve(size);
    // Orders have 1 to 5 lines and 1 to 3 log entries, so 3 and 2 are the averages.
    Rows("kx_TradeGoods").reserve(size * 3);
    Rows("kx_TradeLog").reserve(size * 2);
    OrderTables tables{Rows("kx_Trade"), Rows("kx_TradeGoods"), Rows("kx_TradeLog"), Rows("es_TradeLog"),
                       Rows("es_OrderDetail")};
    for (int i = 0; i < orders_; ++i) {
      Order order = MakeOrder(i);
      AddOrderRows(order, tables);
      AddPlatformOrder(order, tables);
    }
  }

  // A roll of 60 loses 30 and then 25 to the first two shops; the 5 left is below 15 and picks the
  // third.
  const Shop& PickShop() {
    int roll = random_.Below(100);
    for (const Shop& shop : kShops) {
      if (roll < shop.weight) return shop;
      roll -= shop.weight;
    }
    return kShops[0];
  }

  Order MakeOrder(int index) {
    // The trade number stays empty at first because its prefix comes from the shop picked in this
    // same list.
    Order o{index, &PickShop(), &random_.Pick(std::span<const Customer>(customers_)), random_.Pick(kLogistics),
            PickWeighted(random_, kTradeStatuses), std::to_string(100001 + index), "", DayIn(2010, 9, 303)};
    std::string_view status = o.status;
    // The status decides both flags. A settled order (收款结算) is paid but not sent, and no status
    // makes an order sent without being paid.
    o.paid = status == "收款发货" || status == "收款结算" || status == "已发货";
    o.sent = status == "收款发货" || status == "已发货";
    o.tradeNo = o.shop->tradePrefix + Padded(index + 1, 10);
    int lines = random_.Between(1, 5);
    o.lines.reserve(static_cast<std::size_t>(lines));
    for (int k = 0; k < lines; ++k) {
      const Goods& g = AnyGoods();
      const Line& line = o.lines.emplace_back(Line{&g, random_.Chance(80) ? 1 : random_.Between(2, 5), g.price});
      // Totals grow with the lines: one at 2890 and two at 5000 make 12890 cents.
      o.total += line.price * line.count;
      o.cost += g.cost * line.count;
      o.weight += g.weight * line.count;
    }
    o.postage = random_.Chance(30) ? 0 : random_.Between(5, 20) * 100;
    o.favour = random_.Chance(10) ? random_.Between(1, 10) * 100 : 0;
    return o;
  }

  void AddOrderRows(const Order& o, OrderTables& tables) {
    const Customer& c = *o.customer;
    // With a total of 12890, postage of 1000 and a favour of 200, the customer owes 13690 cents.
    std::int64_t value = o.total + o.postage - o.favour;
    // Changes just the two labels for trade style and price kind; the lines keep their retail
    // prices.
    bool wholesale = random_.Chance(8);
    // The cells must follow the column order of kx_Trade. Receipt number, parcel number and
    // sending time are NULL until the order is paid or sent. The profit is total less favour and
    // cost, leaving out postage and packing.
    tables.orders.push_back(RowOf{
        o.id, o.shop->name, o.logistic, c.nick, o.status, random_.Chance(85) ? N : Value(random_.Pick(kFlags)),
        Later(o.time, -random_.Between(1, 30)), o.time, o.tradeNo, wholesale ? "批发业务" : "零售业务", c.name,
        c.place->province, c.place->city, c.place->area, c.adr, c.place->zip, c.phone, o.sent ? 1 : 0,
        o.sent ? 1 : 0, o.sent ? Value(Later(o.time, random_.Between(60, 2880))) : N, o.weight, o.weight + 0.1,
        random_.Chance(10) ? Value(random_.Pick(kNeeds)) : N, N, random_.Between(1, 5), Yuan(o.postage),
        Yuan(o.postage * 4 / 5), o.sent ? Value("368" + Padded(random_.Below(999'999'999), 9)) : N, o.shop->chargeType,
        o.paid ? Value("2011" + Padded(o.index + 1, 10)) : N, Yuan(0), Yuan(o.total), Yuan(o.favour), Yuan(value),
        Yuan(o.paid ? value : 0), Yuan(o.cost), Yuan(150), Yuan(o.total - o.favour - o.cost),
        wholesale ? "批发价" : "零售价", 1.0, GoodsList(o), Yuan(0), N, o.sent, random_.Chance(10), Yuan(value), N});
    // The line profits add up to the order's profit before its favour. Line numbers start at 1.
    for (std::size_t k = 0; k < o.lines.size(); ++k) {
      const Line& l = o.lines[k];
      tables.lines.push_back(RowOf{o.id, l.goods->no, l.goods->name, l.goods->spec, l.goods->unit, Yuan(l.price),
                                   static_cast<double>(l.count), 1.0, Yuan(l.price * l.count),
                                   Yuan((l.price - l.goods->cost) * l.count), 0.0, N, static_cast<int>(k + 1), false,
                                   o.tradeNo, o.shop->name});
    }
    AddOrderLogs(o, tables.logs);
  }

  // A one-line summary for the order row: name, multiplication sign and count for each line,
  // parted by spaces.
  static std::string GoodsList(const Order& order) {
    std::string text;
    for (const Line& line : order.lines) {
      if (!text.empty()) text += ' ';
      text += line.goods->name + "×" + std::to_string(line.count);
    }
    return text;
  }

  void AddOrderLogs(const Order& o, std::vector<Row>& logs) {
    // The first entry is written in any case; the number drawn decides whether the ones 90 and 200
    // minutes later follow.
    int entries = random_.Between(1, 3);
    logs.push_back(RowOf{o.id, random_.Pick(kOperators), "新建订单", o.time});
    const char* second = o.sent ? "收款发货" : "修改订单";
    if (entries > 1) logs.push_back(RowOf{o.id, random_.Pick(kOperators), second, Later(o.time, 90)});
    if (entries > 2) logs.push_back(RowOf{o.id, random_.Pick(kOperators), "修改备注", Later(o.time, 200)});
  }

  // About half the online shops' orders came in through the platform's interface; those still
  // unpaid or at post status 4 stay behind when the shop upgrades.
  void AddPlatformOrder(const Order& o, OrderTables& tables) {
    std::string_view type = o.shop->type;
    // The chance is drawn only for the two platform types, because || stops early for the other
    // shops.
    if ((type != "淘宝网" && type != "拍拍网") || random_.Chance(50)) return;
    const Customer& c = *o.customer;
    // The platform's own key: trade number 70000000001 becomes TB70000000001. The detail rows
    // below use it, while the trade number links back to kx_Trade.
    std::string orderId = (type == "淘宝网" ? "TB" : "PP") + o.tradeNo;
    int getStatus = o.sent ? 5 : (o.paid ? 4 : 0);
    // A sent order gets 6, or 4 in about one case out of ten; one not yet sent gets 5 or 0 with
    // equal chance.
    int postStatus = o.sent ? (random_.Chance(90) ? 6 : 4) : (random_.Chance(50) ? 5 : 0);
    const char* status = !o.paid ? "等待卖家付款" : (o.sent ? "卖家已发货" : "等待卖家发货");
    // The payment number is built by the same formula as the receipt number in AddOrderRows, so
    // both rows of a paid order carry the same one.
    tables.platformOrders.push_back(RowOf{
        o.shop->name, o.tradeNo, getStatus, postStatus, orderId, o.tradeNo, status, o.time, c.nick, c.name,
        o.paid ? Value("2011" + Padded(o.index + 1, 10)) : N, c.place->province, c.place->city, c.place->area, c.adr,
        c.place->zip, N, c.phone, N, N, N, Yuan(o.postage), Yuan(o.total), Yuan(o.total + o.postage - o.favour),
        Yuan(o.favour), o.logistic, o.shop->chargeType, N, o.paid ? Value(Later(o.time, 2)) : N, Later(o.time, 3),
        Later(o.time, 3)});
    for (std::size_t k = 0; k < o.lines.size(); ++k) {
      const Line& l = o.lines[k];
      tables.platformLines.push_back(RowOf{orderId, l.goods->no, l.goods->name, l.goods->spec, Yuan(l.price),
                                           static_cast<double>(l.count), N, N, static_cast<int>(k + 1)});
    }
  }

  void AddStockIn(int bills) {
    for (int i = 0; i < bills; ++i) {
      std::string id = std::to_string(i + 1);
      std::int64_t value = 0;
      int lines = random_.Between(2, 8);
      for (int k = 0; k < lines; ++k) {
        const Goods& g = AnyGoods();
        int count = random_.Between(10, 200);
        // Summed while the details are written, so the bill's value matches them; that is why the
        // bill row comes last.
        value += g.cost * count;
        Rows("kx_StockIN_Detail").push_back(RowOf{id, g.no, g.spec, g.unit, static_cast<double>(count), Yuan(g.cost),
                                                  N, g.place ? Value(g.place) : N});
      }
      Rows("kx_StockIN").push_back(RowOf{std::move(id), "RK" + Padded(i + 1, 8), AnyProvider(),
                                         PickWeighted(random_, kBillStatuses), DayIn(2010, 6, 390), Yuan(value), N,
                                         "采购入库"});
    }
  }

  void AddStockOut(int bills) {
    for (int i = 0; i < bills; ++i) {
      // Ids start from 1 for stock-in bills as well, so an id is unique within its own kind of
      // bill alone.
      std::string id = std::to_string(i + 1);
      int lines = random_.Between(1, 4);
      for (int k = 0; k < lines; ++k) {
        const Goods& g = AnyGoods();
        Rows("kx_StockOut_Detail").push_back(RowOf{id, g.no, g.spec, g.unit,
                                                   static_cast<double>(random_.Between(1, 20)), Yuan(g.cost), N});
      }
      Rows("kx_StockOut").push_back(RowOf{std::move(id), "CK" + Padded(i + 1, 8), PickWeighted(random_, kBillStatuses),
                                          DayIn(2010, 6, 390), N, random_.Pick(kStockOutReasons)});
    }
  }

  void AddOffice(int notes) {
    Rows("kx_MailTemplate") = {
        {"发货通知", "亲，您购买的商品已发出，包裹编号：{运单号}，发货方式：{物流公司}。"},
        {"收款确认", "已收到您的货款，实际收款：{实收金额}元，交易编码：{订单编号}。"},
        {"好评感谢", "感谢您的好评，欢迎再次光临！"},
        {"缺货通知", "抱歉，您购买的商品暂时缺货，我们会尽快补货。"},
    };
    for (int i = 0; i < notes; ++i) {
      DateTime written = DayIn(2010, 6, 390);
      Rows("kx_Notes").push_back(RowOf{"备忘 " + std::to_string(i + 1), "联系供应商补货，核对上周的退货。",
                                       random_.Chance(50) ? Value(Later(written, 1440)) : N, written});
    }
    // One picture row for each goods item, with a file name made from its number.
    for (const Goods& g : goods_) Rows("kx_Pic_Path").push_back(RowOf{g.no, g.name, g.no + ".jpg"});
  }

  int orders_;
  // The single source of chance for all the steps, so the order of calls on it fixes the result.
  Random random_;
  JetDatabase database_;
  // Filled by AddPartners and read through AnyProvider; the names alone are kept.
  std::vector<std::string> providers_;
  std::vector<Goods> goods_;
  std::vector<Customer> customers_;
};

}  // namespace

// The generator is a temporary, as Make leaves it without its database.
JetDatabase MakeSynthetic23(int orders, std::uint32_t seed) { return Generator(orders, seed).Make(); }

}  // namespace zv::mdbgen

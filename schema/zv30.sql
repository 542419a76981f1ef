-- Shop management database, enterprise edition 3.0: tables, indexes and preset rows
-- A column declared "integer primary key" numbers its rows itself (an identity column on SQL Server).
-- No column declares a collation, so that every SQLite tool reads the file; the program
-- compares texts as the server's default Chinese collation (Chinese_PRC_CI_AS) does itself.

-- Goods lines of orders received from the online shops
create table G_API_TradeGoods (
  RecID           integer primary key,
  RecNO           int default 0,
  BillID          int default 0,
  GoodsID         int default 0,
  SpecID          int default 0,
  OtherGoods      nvarchar(255) default '',
  Remark          nvarchar(255) default '',
  GoodsSpec       nvarchar(100) default '',
  GoodsCount      float default 0,
  Price           money default 0,
  TradeGoodsName  nvarchar(200) default '',
  TradeGoodsSpec  nvarchar(100) default '',
  TradeGoodsNO    varchar(50) default ''
);

-- Goods lines of online shop orders, history
create table G_API_TradeGoods_His (
  RecID       int not null primary key,
  BillID      int default 0,
  GoodsID     int default 0,
  GoodsCount  float default 0
);

-- Orders received from the online shops
create table G_API_TradeList (
  BillID           int not null primary key,
  TradeNO          varchar(50) default '',
  ShopID           int default 0,
  TradeStatus      nvarchar(50) default '',
  curStatus        tinyint default 0,
  TradeTime        datetime,
  CustomerID       nvarchar(50) default '',
  CustomerName     nvarchar(50) default '',
  PayID            varchar(50) default '',
  SynStatus        tinyint default 0,
  Province         nvarchar(20) default '',
  City             nvarchar(50) default '',
  Town             nvarchar(50) default '',
  Adr              nvarchar(200) default '',
  Zip              varchar(20) default '',
  Phone            varchar(50) default '',
  Mobile           varchar(50) default '',
  Email            varchar(100) default '',
  TradeID          int default 0,
  CustomerRemark   nvarchar(500) default '',
  Remark           nvarchar(500) default '',
  PostFee          money default 0,
  GoodsFee         money default 0,
  TotalMoney       money default 0,
  favourableMoney  money default 0,
  SndStyle         nvarchar(50) default '',
  ChargeType       nvarchar(20) default '',
  QQ               varchar(50) default '',
  PayTime          datetime,
  GetTime          datetime
);

-- Orders received from the online shops, history
create table G_API_TradeList_His (
  BillID     int not null primary key,
  TradeNO    varchar(50) default '',
  ShopID     int default 0,
  TradeTime  datetime
);

-- Call centre telephone records
create table G_CC_Tel (
  TelID       int not null primary key,
  CustomerID  int default 0,
  TelNO       varchar(50) default '',
  CallTime    datetime
);

-- Stock synchronisation settings per online shop
create table G_Cfg_API_Stock (
  CfgID    int not null primary key,
  ShopID   int default 0,
  GoodsID  int default 0,
  bSyn     bit default 0
);

-- Order download settings per online shop
create table G_Cfg_API_Trade (
  CfgID        int not null primary key,
  ShopID       int default 0,
  LastGetTime  datetime,
  bAutoGet     bit default 0
);

-- Customer return-visit rules
create table G_Cfg_BackseeRule (
  RuleID    int not null primary key,
  RuleName  nvarchar(50) default '',
  Days      int default 0,
  bEnable   bit default 0
);

-- Bills of material
create table G_Cfg_BOMList (
  BOMID    int not null primary key,
  GoodsID  int default 0,
  BOMName  nvarchar(100) default '',
  Remark   nvarchar(255) default ''
);

-- Business type classes
create table G_Cfg_bTypeClass (
  ClassID    int not null primary key,
  ClassName  nvarchar(50) default '',
  OrderPos   int default 0
);

-- Business types
create table G_Cfg_bTypeList (
  TypeID    int not null primary key,
  ClassID   int default 0,
  TypeName  nvarchar(50) default '',
  OrderPos  int default 0
);

-- Currencies
create table G_Cfg_CurrencyList (
  CurrencyID    int not null primary key,
  CurrencyName  nvarchar(20) default '',
  CurrencyCode  varchar(10) default '',
  Rate          float default 0
);

-- Customer classes
create table G_Cfg_CustomerClass (
  ClassID    int not null primary key,
  ClassName  nvarchar(50) default '',
  OrderPos   int default 0,
  Remark     nvarchar(255) default ''
);
create index IX_G_Cfg_CustomerClass_ClassName on G_Cfg_CustomerClass (ClassName);

-- Departments
create table G_Cfg_Dept (
  DeptID    int not null primary key,
  DeptName  nvarchar(50) default '',
  FatherID  int default 0
);

-- Distributor classes
create table G_Cfg_DisbributorClass (
  ClassID    int not null primary key,
  ClassName  nvarchar(50) default '',
  Dis        float default 0
);

-- Distributors
create table G_Cfg_DisbributorList (
  DisbributorID  int not null primary key,
  ClassID        int default 0,
  Name           nvarchar(100) default '',
  Tel            varchar(50) default ''
);

-- Automatic mail rules
create table G_Cfg_EmailRule (
  RuleID      int not null primary key,
  RuleName    nvarchar(50) default '',
  TemplateID  int default 0,
  bEnable     bit default 0
);

-- Gift promotions
create table G_Cfg_GiftGame (
  GameID     int not null primary key,
  GameName   nvarchar(100) default '',
  BeginTime  datetime,
  EndTime    datetime
);

-- Goods description template
create table G_Cfg_GoodsDesc (
  DescID       int not null default 0 primary key,
  bOK          bit default 0,
  DefineModal  ntext,
  ModalName    nvarchar(50) default ''
);

-- Money accounts
create table G_Cfg_InOutAccountList (
  AccountID    int not null primary key,
  AccountName  nvarchar(50) default '',
  BankNO       varchar(50) default '',
  Balance      money default 0
);

-- Income and expense items
create table G_Cfg_InOutItemList (
  ItemID    int not null primary key,
  ItemName  nvarchar(50) default '',
  ItemType  tinyint default 0
);

-- Logistics companies
create table G_Cfg_LogisticList (
  LogisticID    int not null primary key,
  Name          nvarchar(50) default '',
  LinkMan       nvarchar(50) default '',
  bMonthCharge  bit default 0,
  Tel           nvarchar(100) default '',
  Remark        nvarchar(255) default '',
  Website       varchar(200) default '',
  OrderPos      int default 0,
  bBlockUp      bit default 0
);
create index IX_G_Cfg_LogisticList_Name on G_Cfg_LogisticList (Name);

-- Mail templates
create table G_Cfg_MailTemplate (
  TemplateID    int not null primary key,
  MailTitle     nvarchar(200) default '',
  MailBody      ntext,
  bHTML         bit default 0,
  TemplateName  nvarchar(100) default ''
);

-- Member grades
create table G_Cfg_MemberGrade (
  MemberGradeID  int not null primary key,
  Name           nvarchar(50) default '',
  Price          nvarchar(20) default '',
  Dis            float default 0,
  bScore         bit default 0,
  bAuto          bit default 0,
  Score1         int default 0,
  Score2         int default 0
);
create index IX_G_Cfg_MemberGrade_Name on G_Cfg_MemberGrade (Name);

-- Short message texts
create table G_Cfg_MSBody (
  BodyID  int not null primary key,
  Title   nvarchar(100) default '',
  Body    ntext
);

-- Short message rules
create table G_Cfg_MSRule (
  RuleID    int not null primary key,
  RuleName  nvarchar(50) default '',
  BodyID    int default 0,
  bEnable   bit default 0
);

-- Short message templates
create table G_Cfg_MSTemplate (
  TemplateID    int not null primary key,
  TemplateName  nvarchar(50) default '',
  Content       nvarchar(500) default ''
);

-- Small pick lists: units, stock-out and stock-in reasons
create table G_Cfg_OtherList (
  ListID     integer primary key,
  ListType   tinyint default 0,
  ListValue  nvarchar(100) default '',
  OrderPos   int default 0
);

-- Packing materials
create table G_Cfg_PackageList (
  PackageID      int not null primary key,
  PackageName    nvarchar(50) default '',
  PackageCost    money default 0,
  PackageWeight  float default 0,
  Remark         nvarchar(255) default ''
);

-- Shelf positions
create table G_Cfg_PositionsList (
  PositionsID    int not null primary key,
  ShelfID        int default 0,
  PositionsName  nvarchar(50) default '',
  OrderPos       int default 0
);
create index IX_G_Cfg_PositionsList_PositionsName on G_Cfg_PositionsList (PositionsName);

-- Print channels
create table G_Cfg_PrintChannel (
  ChannelID    int not null primary key,
  ChannelName  nvarchar(50) default '',
  PrinterName  nvarchar(100) default ''
);

-- Provider classes
create table G_Cfg_ProviderClass (
  ClassID    int not null primary key,
  ClassName  nvarchar(50) default ''
);

-- Providers
create table G_Cfg_ProviderList (
  ProviderID    int not null primary key,
  ProviderName  nvarchar(100) default '',
  LinkMan       nvarchar(50) default '',
  Tel           varchar(50) default '',
  QQ            varchar(50) default '',
  Fax           varchar(50) default '',
  Adr           nvarchar(200) default '',
  Zip           varchar(20) default '',
  Email         varchar(100) default '',
  Remark        nvarchar(255) default '',
  Products      nvarchar(500) default '',
  ClassID       int default 0,
  bBlockUp      bit default 0
);
create index IX_G_Cfg_ProviderList_ProviderName on G_Cfg_ProviderList (ProviderName);

-- Order remark rules
create table G_Cfg_RemarkRule (
  RuleID   int not null primary key,
  Keyword  nvarchar(50) default '',
  FlagID   int default 0
);

-- Shelves
create table G_Cfg_ShelfList (
  ShelfID      int not null primary key,
  WarehouseID  int default 0,
  ShelfName    nvarchar(50) default '',
  OrderPos     int default 0
);
create index IX_G_Cfg_ShelfList_ShelfName on G_Cfg_ShelfList (ShelfName);

-- Shops
create table G_Cfg_ShopList (
  ShopID      int not null primary key,
  ShopName    nvarchar(50) default '',
  ShopType    nvarchar(20) default '',
  Website     varchar(200) default '',
  Linkman     nvarchar(50) default '',
  Adr         nvarchar(200) default '',
  Zip         varchar(20) default '',
  Tel         varchar(50) default '',
  Email       varchar(100) default '',
  QQ          varchar(50) default '',
  Remark      nvarchar(255) default '',
  bSndAdr     bit default 0,
  Province    nvarchar(20) default '',
  City        nvarchar(50) default '',
  Town        nvarchar(50) default '',
  CostRate    float default 0,
  LoginUser   varchar(100) default '',
  LoginPWD    varchar(100) default '',
  ChargeType  nvarchar(50) default '',
  AppKey      varchar(100) default '',
  AppSecret   varchar(100) default '',
  Key3        varchar(255) default '',
  Key4        varchar(255) default '',
  bBlockUp    bit default 0
);
create index IX_G_Cfg_ShopList_ShopName on G_Cfg_ShopList (ShopName);

-- Shipping rules
create table G_Cfg_SndRule (
  RuleID      int not null primary key,
  RuleName    nvarchar(50) default '',
  LogisticID  int default 0,
  Province    nvarchar(20) default ''
);

-- Shipping style matching
create table G_Cfg_SndStyleMatch (
  MatchID     int not null primary key,
  SndStyle    nvarchar(50) default '',
  LogisticID  int default 0
);

-- Specs and colours
create table G_Cfg_SpecList (
  SpecID    integer primary key,
  SpecType  tinyint default 0,
  SpecName  nvarchar(50) default '',
  OrderPos  int default 0
);

-- Staff
create table G_Cfg_StaffList (
  StaffID   int not null primary key,
  Name      nvarchar(50) default '',
  DeptID    int default 0,
  Tel       varchar(50) default '',
  bBlockUp  bit default 0
);
create index IX_G_Cfg_StaffList_Name on G_Cfg_StaffList (Name);

-- Stock synchronisation settings
create table G_Cfg_StockSynCfg (
  CfgID        int not null primary key,
  ShopID       int default 0,
  WarehouseID  int default 0,
  SynRate      float default 0
);

-- Scheduled tasks
create table G_Cfg_TaskList (
  TaskID    int not null primary key,
  TaskName  nvarchar(50) default '',
  RunTime   datetime,
  bEnable   bit default 0
);

-- Print templates
create table G_Cfg_Template (
  TemplateID    int not null primary key,
  TemplateType  tinyint default 0,
  TemplateName  nvarchar(50) default '',
  Content       ntext
);

-- Warehouses
create table G_Cfg_WareHouseList (
  WarehouseID    int not null primary key,
  WarehouseName  nvarchar(50) default '',
  OrderPos       int default 0,
  WarehouseType  tinyint default 0,
  bBlockUp       bit default 0,
  bPositions2    bit default 0,
  Adr            nvarchar(200) default '',
  Linkman        nvarchar(50) default '',
  Tel            varchar(50) default ''
);

-- Customer coupons
create table G_Customer_Coupon (
  CouponID     int not null primary key,
  CustomerID   int default 0,
  CouponValue  money default 0,
  EndTime      datetime
);

-- Customer delivery addresses
create table G_Customer_CustomerAdr (
  AdrID       int not null primary key,
  CustomerID  int default 0,
  SndTo       nvarchar(50) default '',
  Adr         nvarchar(200) default ''
);

-- Customers
create table G_Customer_CustomerList (
  CustomerID      int not null primary key,
  RegTime         datetime,
  ClassID         int default 0,
  MemberGradeID   int default 0,
  NickName        nvarchar(50) default '',
  CustomerName    nvarchar(50) default '',
  Province        nvarchar(20) default '',
  City            nvarchar(50) default '',
  Town            nvarchar(50) default '',
  Adr             nvarchar(200) default '',
  Zip             varchar(20) default '',
  Tel             varchar(50) default '',
  Email           varchar(100) default '',
  QQ              varchar(50) default '',
  Remark          nvarchar(500) default '',
  MemberID        varchar(50) default '',
  PyCode          varchar(50) default '',
  BlackList       bit default 0,
  Style           nvarchar(50) default '',
  Power           nvarchar(50) default '',
  Sensitive       nvarchar(50) default '',
  Feelings        nvarchar(50) default '',
  Reserved1       nvarchar(100) default '',
  Reserved2       nvarchar(100) default '',
  Reserved3       nvarchar(100) default '',
  SellerID        int default 0,
  Operator        nvarchar(50) default '',
  HintRemark      nvarchar(500) default '',
  ArrearageValue  money default 0,
  LastTradeDate   datetime,
  TradeTotal      money default 0,
  TradeCount      int default 0,
  GoodsTotal      money default 0,
  Score           money default 0,
  ProfitTotal     money default 0,
  Balance         money default 0,
  Mobile          varchar(50) default ''
);
create index IX_G_Customer_CustomerList_NickName on G_Customer_CustomerList (NickName);

-- Goods arrival notices for customers
create table G_Customer_GoodsNotify (
  NotifyID    int not null primary key,
  CustomerID  int default 0,
  GoodsID     int default 0,
  RegTime     datetime
);

-- Marketing campaigns
create table G_Customer_Marketing (
  MarketingID  int not null primary key,
  Title        nvarchar(100) default '',
  MarketTime   datetime,
  Remark       nvarchar(255) default ''
);

-- Customers of marketing campaigns
create table G_Customer_MarketingDetail (
  RecID        int not null primary key,
  MarketingID  int default 0,
  CustomerID   int default 0,
  Result       nvarchar(255) default ''
);

-- Customer grading rules
create table G_Customer_Rule (
  RuleID         int not null primary key,
  RuleName       nvarchar(50) default '',
  MemberGradeID  int default 0,
  TradeTotal     money default 0
);

-- Customer score records
create table G_Customer_Score (
  ScoreID     integer primary key,
  CustomerID  int default 0,
  ChargeTime  datetime,
  Score       money default 0,
  Summary     nvarchar(255) default '',
  Operator    nvarchar(50) default '',
  TradeID     int default 0
);

-- Customer score records, history
create table G_Customer_Score_His (
  ScoreID     int not null primary key,
  CustomerID  int default 0,
  ChargeTime  datetime,
  Score       money default 0
);

-- Additional goods bar codes
create table G_Goods_AssistBarCode (
  RecID    int not null primary key,
  GoodsID  int default 0,
  SpecID   int default 0,
  BarCode  varchar(50) default ''
);

-- Goods change log
create table G_Goods_EditLog (
  GoodsID       int default 0,
  Operator      nvarchar(50) default '',
  OperatorTime  datetime,
  Summary       nvarchar(255) default ''
);

-- Goods classes
create table G_Goods_GoodsClass (
  ClassID     int not null primary key,
  ClassName   nvarchar(50) default '',
  FatherID    int default 0,
  ClassLevel  smallint default 0,
  OrderPos    int default 0,
  ClassID2    varchar(50) default ''
);
create index IX_G_Goods_GoodsClass_ClassName on G_Goods_GoodsClass (ClassName);
create index IX_G_Goods_GoodsClass_FatherID on G_Goods_GoodsClass (FatherID);
create index IX_G_Goods_GoodsClass_ClassLevel on G_Goods_GoodsClass (ClassLevel);
create index IX_G_Goods_GoodsClass_ClassID2 on G_Goods_GoodsClass (ClassID2);

-- Goods
create table G_Goods_GoodsList (
  GoodsID                int not null primary key,
  GoodsNO                nvarchar(50) default '',
  ClassID                int default 0,
  GoodsName              nvarchar(200) default '',
  GoodsName2             nvarchar(200) default '',
  GoodsSpec              nvarchar(100) default '',
  Unit                   nvarchar(20) default '',
  Price_Cost             money,
  Price_Detail           money,
  Price_Wholesale        money,
  Price_Member           money,
  Price1                 money default 0,
  Price2                 money default 0,
  Price3                 money default 0,
  BonusPoints            float,
  CommisionPara          money default 0,
  CommisionType          tinyint default 0,
  BarCode                varchar(50) default '',
  Brand                  nvarchar(50) default '',
  Origin                 nvarchar(50) default '',
  Weight                 float default 0,
  PyCode                 varchar(50) default '',
  bStorage               bit default 0,
  bGift                  bit default 0,
  bNegativeStock         bit default 0,
  bBlockUp               bit default 0,
  TradeName1             nvarchar(200) default '',
  TradeName2             nvarchar(200) default '',
  TradeName3             nvarchar(200) default '',
  Reserved1              nvarchar(100) default '',
  Reserved2              nvarchar(100) default '',
  Reserved3              nvarchar(100) default '',
  Reserved4              nvarchar(100) default '',
  Remark                 nvarchar(500) default '',
  FlagID                 int default 0,
  OrderPos               int default 0,
  bMultiUnit             bit default 0,
  bPricePurchaseRefresh  bit default 0,
  bAgent                 bit default 0,
  bPreSell               bit default 0,
  NewTime                datetime,
  bPackage               bit default 0,
  bFixCost               bit default 0,
  FixCostPrice           money,
  bMultiSpec             bit default 0
);
create index IX_G_Goods_GoodsList_GoodsNO on G_Goods_GoodsList (GoodsNO);

-- Goods awaiting change approval
create table G_Goods_GoodsList_Edit (
  RecID     int not null primary key,
  GoodsID   int default 0,
  EditTime  datetime,
  Operator  nvarchar(50) default ''
);

-- Goods kits
create table G_Goods_GoodsListFit (
  GoodsID          int not null primary key,
  GoodsNO          nvarchar(50) default '',
  GoodsName        nvarchar(200) default '',
  Price_Detail     money default 0,
  Price_Wholesale  money default 0,
  Price1           money default 0,
  Price2           money default 0,
  Price3           money default 0,
  Price_Member     money default 0,
  TradeName1       nvarchar(200) default '',
  TradeName2       nvarchar(200) default '',
  TradeName3       nvarchar(200) default '',
  Remark           nvarchar(500) default '',
  ClassID          int default 0,
  bBlockUp         bit default 0
);

-- Member goods of goods kits
create table G_Goods_GoodsListFitDetail (
  RecID       integer primary key,
  FitGoodsID  int default 0,
  GoodsID     int default 0,
  SpecID      int default 0,
  Price       money default 0,
  GoodsCount  float default 0,
  Unit        nvarchar(20) default ''
);

-- Goods specs
create table G_Goods_GoodsSpec (
  GoodsID       int not null,
  SpecID        int not null default 0,
  SpecName      nvarchar(50) default '',
  BarCode       varchar(50) default '',
  Price_Detail  money default 0,
  bBlockUp      bit default 0,
  primary key (GoodsID, SpecID)
);
create index IX_G_Goods_GoodsSpec_GoodsID on G_Goods_GoodsSpec (GoodsID);
create index IX_G_Goods_GoodsSpec_SpecName on G_Goods_GoodsSpec (SpecName);

-- Goods units
create table G_Goods_GoodsUnit (
  UnitID   int not null primary key,
  GoodsID  int default 0,
  Unit     nvarchar(20) default '',
  Rate     float default 0
);

-- Goods pictures
create table G_Goods_Pic (
  PicID     integer primary key,
  PicIndex  nvarchar(200) default '',
  PicName   nvarchar(100) default '',
  GoodsID   int default 0
);

-- Goods cost prices per warehouse
create table G_Goods_PriceCost (
  WarehouseID  int not null,
  GoodsID      int not null,
  PriceCost    money default 0,
  primary key (WarehouseID, GoodsID)
);

-- Providers of goods
create table G_Goods_Provider (
  GoodsID     int not null,
  ProviderID  int not null,
  Price       money default 0,
  GoodsNO     varchar(50) default '',
  primary key (GoodsID, ProviderID)
);

-- Agent payments
create table G_Money_Agent (
  RecID       int not null primary key,
  TradeID     int default 0,
  AgentValue  money default 0,
  RegTime     datetime
);

-- Agent payments, history
create table G_Money_Agent_His (
  RecID       int not null primary key,
  TradeID     int default 0,
  AgentValue  money default 0,
  RegTime     datetime
);

-- Agent sales
create table G_Money_AgentSell (
  RecID       int not null primary key,
  ProviderID  int default 0,
  TradeID     int default 0,
  SellValue   money default 0
);

-- Staff bonuses
create table G_Money_Bonus (
  BonusID     int not null primary key,
  StaffID     int default 0,
  BonusValue  money default 0,
  RegTime     datetime
);

-- Staff bonuses, history
create table G_Money_Bonus_His (
  BonusID     int not null primary key,
  StaffID     int default 0,
  BonusValue  money default 0,
  RegTime     datetime
);

-- Cash on delivery collections
create table G_Money_CODList (
  CODID       int not null primary key,
  TradeID     int default 0,
  LogisticID  int default 0,
  CODValue    money default 0
);

-- Cash on delivery collections, history
create table G_Money_CODList_His (
  CODID       int not null primary key,
  TradeID     int default 0,
  LogisticID  int default 0,
  CODValue    money default 0
);

-- Amounts due to providers
create table G_Money_Due (
  DueID       int not null primary key,
  ProviderID  int default 0,
  DueValue    money default 0,
  DueTime     datetime
);

-- Payments of amounts due
create table G_Money_DueCharge (
  ChargeID     int not null primary key,
  DueID        int default 0,
  ChargeValue  money default 0,
  ChargeTime   datetime
);

-- Income and expenses
create table G_Money_InOut (
  InOutID     int not null primary key,
  AccountID   int default 0,
  ItemID      int default 0,
  InOutValue  money default 0
);

-- Income and expenses, history
create table G_Money_InOut_His (
  InOutID     int not null primary key,
  AccountID   int default 0,
  ItemID      int default 0,
  InOutValue  money default 0
);

-- Postage settlements
create table G_Money_PostageCharge (
  ChargeID    int not null primary key,
  LogisticID  int default 0,
  TradeID     int default 0,
  Postage     money default 0
);

-- Postage settlements, history
create table G_Money_PostageCharge_His (
  ChargeID    int not null primary key,
  LogisticID  int default 0,
  TradeID     int default 0,
  Postage     money default 0
);

-- Address book
create table G_OA_AddressList (
  AddressID  int not null primary key,
  ClassID    int default 0,
  Name       nvarchar(50) default '',
  Tel        varchar(50) default ''
);

-- Address book classes
create table G_OA_AddressListClass (
  ClassID    int not null primary key,
  ClassName  nvarchar(50) default ''
);

-- Office notes
create table G_OA_Notes (
  NoteID       integer primary key,
  ClassID      int default 0,
  Summary      nvarchar(200) default '',
  Body         ntext,
  Editer       nvarchar(50) default '',
  WarningTime  datetime,
  RegTime      datetime,
  bWarned      bit default 0
);

-- Office note classes
create table G_OA_NotesClass (
  ClassID    int not null primary key,
  ClassName  nvarchar(50) default ''
);

-- Office notices
create table G_OA_Noties (
  NotiesID  int not null primary key,
  ClassID   int default 0,
  Title     nvarchar(100) default '',
  Body      ntext
);

-- Office notice classes
create table G_OA_NotiesClass (
  ClassID    int not null primary key,
  ClassName  nvarchar(50) default ''
);

-- Production bills of material
create table G_P_BOM2 (
  BOMID       int not null primary key,
  GoodsID     int default 0,
  SpecID      int default 0,
  GoodsCount  float default 0
);

-- Production material lines
create table G_P_BOMFrom (
  RecID       int not null primary key,
  BOMID       int default 0,
  GoodsID     int default 0,
  GoodsCount  float default 0
);

-- Purchase order log
create table G_PurChase_Log (
  LogID       int not null primary key,
  PurchaseID  int default 0,
  Operator    nvarchar(50) default '',
  LogTime     datetime
);

-- Purchase orders
create table G_Purchase_Order (
  PurchaseID  int not null primary key,
  BillID      varchar(50) default '',
  ProviderID  int default 0,
  RegTime     datetime
);

-- Purchase order lines
create table G_Purchase_OrderDetail (
  RecID       int not null primary key,
  PurchaseID  int default 0,
  GoodsID     int default 0,
  GoodsCount  float default 0
);

-- Purchase plans
create table G_PurChase_PlanList (
  PlanID     int not null primary key,
  GoodsID    int default 0,
  SpecID     int default 0,
  PlanCount  float default 0
);

-- Purchase returns
create table G_Purchase_Return (
  ReturnID    int not null primary key,
  BillID      varchar(50) default '',
  ProviderID  int default 0,
  RegTime     datetime
);

-- Purchase return lines
create table G_Purchase_ReturnDetail (
  RecID       int not null primary key,
  ReturnID    int default 0,
  GoodsID     int default 0,
  GoodsCount  float default 0
);

-- Purchase return log
create table G_PurchaseReturn_Log (
  LogID     int not null primary key,
  ReturnID  int default 0,
  Operator  nvarchar(50) default '',
  LogTime   datetime
);

-- Repairs
create table G_Repair_RepairList (
  RepairID    int not null primary key,
  CustomerID  int default 0,
  GoodsID     int default 0,
  RegTime     datetime
);

-- Goods of customer returns
create table G_SellBack_GoodsList (
  RecID       int not null primary key,
  SellBackID  int default 0,
  GoodsID     int default 0,
  BackCount   float default 0
);

-- Customer returns
create table G_SellBack_List (
  SellBackID  int not null primary key,
  TradeID     int default 0,
  RegTime     datetime,
  BackTotal   money default 0
);

-- Customer return log
create table G_SellBack_Log (
  LogID       int not null primary key,
  SellBackID  int default 0,
  Operator    nvarchar(50) default '',
  LogTime     datetime
);

-- Service cases
create table G_Services_CaseList (
  CaseID      int not null primary key,
  CustomerID  int default 0,
  Title       nvarchar(100) default '',
  RegTime     datetime
);

-- Service case log
create table G_Services_CaseLog (
  LogID      int not null primary key,
  CaseID     int default 0,
  LogDetail  nvarchar(500) default '',
  LogTime    datetime
);

-- Goods serial numbers
create table G_Services_SN (
  SNID     int not null primary key,
  GoodsID  int default 0,
  SN       varchar(50) default '',
  TradeID  int default 0
);

-- Stock per shelf position, statistics
create table G_sta_Positions (
  RecID        int not null primary key,
  PositionsID  int default 0,
  GoodsID      int default 0,
  Stock        float default 0
);

-- Daily sales statistics
create table G_sta_SellDay (
  RecID       int not null primary key,
  SellDate    datetime,
  SellTotal   money default 0,
  TradeCount  int default 0
);

-- Stock snapshots
create table G_Stock_Bak (
  RecID    int not null primary key,
  BakTime  datetime,
  GoodsID  int default 0,
  Stock    float default 0
);

-- Stock change log
create table G_Stock_ChgLog (
  chgTime      datetime,
  WarehouseID  int default 0,
  GoodsID      int default 0,
  SpecID       int default 0,
  InCount      float default 0,
  OutCount     float default 0,
  Price        money default 0,
  Summary      nvarchar(255) default '',
  Operator     nvarchar(50) default ''
);

-- Stock change log, history
create table G_Stock_ChgLog_His (
  LogID    int not null primary key,
  chgTime  datetime,
  GoodsID  int default 0,
  InCount  float default 0
);

-- Stocktakings
create table G_Stock_PD (
  PDID         int not null primary key,
  WarehouseID  int default 0,
  PDTime       datetime,
  Operator     nvarchar(50) default ''
);

-- Stocktaking lines
create table G_Stock_PDDetail (
  RecID    int not null primary key,
  PDID     int default 0,
  GoodsID  int default 0,
  PDCount  float default 0
);

-- Stocktaking per shelf position
create table G_Stock_PositionsPD (
  RecID        int not null primary key,
  PositionsID  int default 0,
  GoodsID      int default 0,
  PDCount      float default 0
);

-- Stock per warehouse, goods and spec
create table G_Stock_Spec (
  WarehouseID  int not null,
  GoodsID      int not null,
  SpecID       int not null default 0,
  Stock        float default 0,
  PositionsID  int default 0,
  AlarmCount   float default 0,
  AlarmType    tinyint default 0,
  primary key (WarehouseID, GoodsID, SpecID)
);

-- Stock-in bills
create table G_Stock_StockIN (
  StockINID    int not null primary key,
  BillID       varchar(50) default '',
  ProviderID   int default 0,
  WareHouseID  int default 0,
  PriceSpec    nvarchar(50) default '',
  PriceDis     float default 0,
  regDate      datetime,
  regOperator  nvarchar(50) default '',
  GoodsTotal   money default 0,
  OtherFee     money default 0,
  FlagID       int default 0,
  Remark       nvarchar(500) default '',
  LogisticID   int default 0,
  LogisticFee  money default 0,
  LogisticNO   varchar(50) default '',
  curStatus    tinyint default 0,
  theCause     nvarchar(50) default '',
  CHKTime      datetime,
  bChgCost     bit default 0,
  CHKOperator  nvarchar(50) default ''
);

-- Stock-in checks
create table G_Stock_StockIN_CHK (
  CHKID      int not null primary key,
  StockINID  int default 0,
  CHKTime    datetime,
  Operator   nvarchar(50) default ''
);

-- Stock-in check lines
create table G_Stock_StockIN_CHKDetail (
  RecID       int not null primary key,
  CHKID       int default 0,
  GoodsID     int default 0,
  GoodsCount  float default 0
);

-- Stock-in bill lines
create table G_Stock_StockINDetail (
  RecID        integer primary key,
  BillID       int default 0,
  GoodsID      int default 0,
  SpecID       int default 0,
  Unit         nvarchar(20) default '',
  GoodsCount   float default 0,
  Price        money default 0,
  Remark       nvarchar(255) default '',
  PositionsID  int default 0
);

-- Stock-out bills
create table G_Stock_StockOut (
  StockOutID   int not null primary key,
  BillID       varchar(50) default '',
  WareHouseID  int default 0,
  sDate        datetime,
  Operator     nvarchar(50) default '',
  GoodsTotal   money default 0,
  OtherFee     money default 0,
  FlagID       int default 0,
  Remark       nvarchar(500) default '',
  CHKTime      datetime,
  curStatus    tinyint default 0,
  theCause     nvarchar(50) default ''
);

-- Stock-out bills, history
create table G_Stock_StockOut_His (
  StockOutID   int not null primary key,
  BillID       varchar(50) default '',
  WareHouseID  int default 0,
  sDate        datetime
);

-- Stock-out bill lines
create table G_Stock_StockOutDetail (
  RecID        integer primary key,
  BillID       int default 0,
  GoodsID      int default 0,
  SpecID       int default 0,
  Unit         nvarchar(20) default '',
  GoodsCount   float default 0,
  Price        money default 0,
  Remark       nvarchar(255) default '',
  PositionsID  int default 0
);

-- Stock-out bill lines, history
create table G_Stock_StockOutDetail_His (
  RecID       int not null primary key,
  BillID      int default 0,
  GoodsID     int default 0,
  GoodsCount  float default 0
);

-- Price adjustments
create table G_Stock_TJ (
  TJID         int not null primary key,
  WarehouseID  int default 0,
  RegTime      datetime,
  Operator     nvarchar(50) default ''
);

-- Price adjustment lines
create table G_Stock_TJDetail (
  RecID    int not null primary key,
  TJID     int default 0,
  GoodsID  int default 0,
  Price    money default 0
);

-- Stock-in bill log
create table G_StockIN_Log (
  LogID      int not null primary key,
  StockINID  int default 0,
  Operator   nvarchar(50) default '',
  LogTime    datetime
);

-- Stock-out bill log
create table G_StockOut_Log (
  LogID       int not null primary key,
  StockOutID  int default 0,
  Operator    nvarchar(50) default '',
  LogTime     datetime
);

-- Stock-out bill log, history
create table G_StockOut_Log_His (
  LogID       int not null primary key,
  StockOutID  int default 0,
  Operator    nvarchar(50) default '',
  LogTime     datetime
);

-- Cached values
create table G_Sys_Cache (
  CacheID     int not null primary key,
  CacheKey    varchar(50) default '',
  CacheValue  ntext
);

-- Bill number counters
create table G_Sys_CreateNO (
  RecID   int not null primary key,
  NOType  varchar(20) default '',
  CurNO   int default 0,
  NODate  datetime
);

-- Outgoing mails
create table G_Sys_EmailSnd (
  SndID    int not null primary key,
  EmailTo  varchar(100) default '',
  Title    nvarchar(200) default '',
  Body     ntext
);

-- Operation log
create table G_Sys_HandleLog (
  LogID     int not null primary key,
  Operator  nvarchar(50) default '',
  Handle    nvarchar(255) default '',
  LogTime   datetime
);

-- The last id G_GetSysID handed out per table and id column (names in lower case)
create table G_Sys_IdCounter (
  TableName  varchar(50) not null,
  FieldName  varchar(50) not null,
  LastID     int not null,
  primary key (TableName, FieldName)
);

-- Licence key log
create table G_Sys_KeyLog (
  LogID    int not null primary key,
  UserID   int default 0,
  KeyInfo  varchar(255) default '',
  LogTime  datetime
);

-- Licence key times
create table G_Sys_KeyTime (
  RecID    int not null primary key,
  KeyName  varchar(50) default '',
  KeyTime  datetime
);

-- Monitor messages
create table G_Sys_MonitorMsg (
  MsgID    int not null primary key,
  Msg      nvarchar(255) default '',
  MsgTime  datetime
);

-- Message rules
create table G_Sys_MsgRule (
  RuleID    int not null primary key,
  RuleName  nvarchar(50) default '',
  bEnable   bit default 0
);

-- Numbering plan positions
create table G_Sys_NOPlan_Pos (
  RecID        int not null primary key,
  PlanID       int default 0,
  PositionsID  int default 0,
  OrderPos     int default 0
);

-- Record locks
create table G_Sys_OperationLock (
  LockID     int not null primary key,
  TableName  varchar(50) default '',
  RecordID   int default 0,
  LockUser   nvarchar(50) default ''
);

-- Personal messages
create table G_Sys_PersonalMsg (
  MsgID     int not null primary key,
  ToUserID  int default 0,
  Msg       nvarchar(500) default '',
  SndTime   datetime
);

-- Print channel log
create table G_Sys_PrintChannelLog (
  LogID      int not null primary key,
  ChannelID  int default 0,
  TradeID    int default 0,
  PrintTime  datetime
);

-- Rights
create table G_Sys_Right (
  RightID    int not null primary key,
  RightName  nvarchar(50) default '',
  FatherID   int default 0
);

-- Right groups
create table G_Sys_RightGroup (
  GroupID    int not null primary key,
  GroupName  nvarchar(50) default '',
  Remark     nvarchar(255) default ''
);

-- Rights of right groups
create table G_Sys_RightGroup2 (
  RecID    int not null primary key,
  GroupID  int default 0,
  RightID  int default 0
);

-- Outgoing short messages
create table G_Sys_SMSSnd (
  SndID    int not null primary key,
  Mobile   varchar(20) default '',
  Content  nvarchar(500) default '',
  SndTime  datetime
);

-- Service log
create table G_Sys_SrvLog (
  LogID      int not null primary key,
  LogDetail  nvarchar(500) default '',
  LogTime    datetime
);

-- Hourly sales statistics
create table G_Sys_Sta_Hour (
  RecID       int not null primary key,
  StaHour     tinyint default 0,
  TradeCount  int default 0,
  TradeTotal  money default 0
);

-- Sales statistics per seller
create table G_Sys_Sta_Seller (
  RecID       int not null primary key,
  SellerID    int default 0,
  StaDate     datetime,
  TradeTotal  money default 0
);

-- Shipping statistics
create table G_Sys_Sta_Snd (
  RecID       int not null primary key,
  LogisticID  int default 0,
  StaDate     datetime,
  SndCount    int default 0
);

-- Order messages
create table G_Sys_TradeMsg (
  MsgID    int not null primary key,
  TradeID  int default 0,
  Msg      nvarchar(500) default '',
  MsgTime  datetime
);

-- Users
create table G_Sys_UserList (
  UserID    int not null primary key,
  UserName  nvarchar(50) default '',
  UserPWD   varchar(50) default '',
  GroupID   int default 0
);

-- Customer return visits
create table G_Trade_Backsee (
  BackseeID    int not null primary key,
  TradeID      int default 0,
  BackseeTime  datetime,
  Remark       nvarchar(255) default ''
);

-- Return visit results
create table G_Trade_BackseeResult (
  ResultID   int not null primary key,
  BackseeID  int default 0,
  Result     nvarchar(255) default ''
);

-- Quotation lines
create table G_Trade_BargainDetail (
  RecID      int not null primary key,
  BargainID  int default 0,
  GoodsID    int default 0,
  Price      money default 0
);

-- Quotations
create table G_Trade_BargainList (
  BargainID   int not null primary key,
  CustomerID  int default 0,
  RegTime     datetime,
  Total       money default 0
);

-- Order collections
create table G_Trade_Collect (
  CollectID     int not null primary key,
  TradeID       int default 0,
  CollectValue  money default 0,
  CollectTime   datetime
);

-- Order refunds
create table G_Trade_DrawBack (
  DrawBackID     int not null primary key,
  TradeID        int default 0,
  DrawBackValue  money default 0,
  Reason         nvarchar(255) default ''
);

-- Order goods lines
create table G_Trade_GoodsList (
  RecID         integer primary key,
  RecNO         int default 0,
  TradeID       int default 0,
  GoodsID       int default 0,
  SpecID        int default 0,
  SellCount     float default 0,
  SellPrice     money default 0,
  SellDis       float default 0,
  bGift         bit default 0,
  Remark        nvarchar(255) default '',
  OriginalNO    varchar(50) default '',
  Unit          nvarchar(20) default '',
  ShopName      nvarchar(50) default '',
  GoodsCost     money default 0,
  BackCount     float default 0,
  TradeName     nvarchar(200) default '',
  TradeSpec     nvarchar(100) default '',
  TradeGoodsNO  varchar(50) default ''
);

-- Order goods lines, history
create table G_Trade_GoodsList_His (
  RecID      int not null primary key,
  TradeID    int default 0,
  GoodsID    int default 0,
  SellCount  float default 0
);

-- Order handling records
create table G_Trade_Handle (
  HandleID      int not null primary key,
  TradeID       int default 0,
  HandleTime    datetime,
  HandleDetail  nvarchar(255) default ''
);

-- Order log
create table G_Trade_Log (
  TradeID    int default 0,
  Operator   nvarchar(50) default '',
  LogDetail  nvarchar(500) default '',
  LogTime    datetime
);

-- Order log, history
create table G_Trade_Log_His (
  LogID      int not null primary key,
  TradeID    int default 0,
  LogDetail  nvarchar(500) default '',
  LogTime    datetime
);

-- Split orders
create table G_Trade_SubList (
  SubID       int not null primary key,
  TradeID     int default 0,
  SubTradeNO  varchar(50) default '',
  Total       money default 0
);

-- Orders
create table G_Trade_TradeList (
  TradeID          int not null primary key,
  RegTime          datetime,
  TradeTime        datetime,
  TradeStatus      tinyint default 0,
  TradeNO          nvarchar(50) default '',
  ShopID           int default 0,
  TradeType        nvarchar(20) default '',
  CustomerID       int default 0,
  SndTo            nvarchar(50) default '',
  Province         nvarchar(20) default '',
  City             nvarchar(50) default '',
  Town             nvarchar(50) default '',
  Adr              nvarchar(200) default '',
  Zip              varchar(20) default '',
  Tel              varchar(100) default '',
  RegOperator      nvarchar(50) default '',
  ConfirmTime      datetime,
  PrintSndBill     tinyint default 0,
  PrintExpress     tinyint default 0,
  ChkTime          datetime,
  SndTime          datetime,
  GoodsWeight      float default 0,
  PackagedWeight   float default 0,
  CustomerRemark   nvarchar(500) default '',
  Remark           nvarchar(500) default '',
  LogisticID       int default 0,
  PackageID        int,
  PostageTotal     money default 0,
  Postage          money default 0,
  PostID           varchar(50) default '',
  ChargeType       nvarchar(20) default '',
  ChargeID         varchar(50) default '',
  OtherCost        money default 0,
  GoodsTotal       money default 0,
  TaxValue         money default 0,
  CouponValue      money default 0,
  FavourableTotal  money default 0,
  AllTotal         money default 0,
  RcvTotal         money default 0,
  CurrencyRate     float,
  GoodsCost        money default 0,
  PackageCost      money default 0,
  TotalProfit      money default 0,
  PriceSpec        nvarchar(50) default '',
  PriceDis         float default 0,
  GoodsList        ntext,
  TradeFlagID      int default 0,
  DrawbackValue    money default 0,
  OtherGoods       nvarchar(255) default '',
  WareHouseID      int default 0,
  bStockOut        bit default 0,
  bManualCHK       bit default 0,
  estimateWeight   float default 0,
  RMB_Value        money,
  TradeNO2         varchar(50) default ''
);
create index IX_G_Trade_TradeList_TradeNO on G_Trade_TradeList (TradeNO);

-- Orders, history
create table G_Trade_TradeList_His (
  TradeID   int not null primary key,
  TradeNO   varchar(50) default '',
  RegTime   datetime,
  AllTotal  money default 0
);

-- Record flags of orders and goods
create table G_Cfg_RecordFlag (
  FlagID     int not null primary key,
  FlagType   tinyint default 0,
  FlagName   nvarchar(50) default '',
  BGColor    int default 0,
  FontColor  int default 0,
  OrderPos   int default 0
);
create index IX_G_Cfg_RecordFlag_FlagName on G_Cfg_RecordFlag (FlagName);

-- Custom fields
create table G_Cfg_DefineField (
  FieldID         int not null primary key,
  FieldType       tinyint default 0,
  FieldCaption    nvarchar(50) default '',
  ReservedValue1  nvarchar(100) default '',
  ReservedValue2  nvarchar(100) default '',
  ReservedValue3  nvarchar(100) default '',
  ReservedValue4  nvarchar(100) default '',
  ReservedValue5  nvarchar(100) default ''
);

-- System settings
create table G_Cfg_Sys (
  CfgKey    varchar(50) not null primary key,
  CfgValue  nvarchar(255) default '',
  Remark    nvarchar(255) default ''
);

-- Preset record flags: order flags
insert into G_Cfg_RecordFlag (FlagID, FlagType, FlagName, BGColor, FontColor, OrderPos) values (18, 1, '红旗', 255, 16777215, 1);
insert into G_Cfg_RecordFlag (FlagID, FlagType, FlagName, BGColor, FontColor, OrderPos) values (19, 1, '黄旗', 65535, 0, 2);
insert into G_Cfg_RecordFlag (FlagID, FlagType, FlagName, BGColor, FontColor, OrderPos) values (20, 1, '绿旗', 65280, 0, 3);
insert into G_Cfg_RecordFlag (FlagID, FlagType, FlagName, BGColor, FontColor, OrderPos) values (21, 1, '蓝旗', 16711680, 16777215, 4);
insert into G_Cfg_RecordFlag (FlagID, FlagType, FlagName, BGColor, FontColor, OrderPos) values (22, 1, '紫旗', 16711935, 16777215, 5);
insert into G_Cfg_RecordFlag (FlagID, FlagType, FlagName, BGColor, FontColor, OrderPos) values (23, 1, '灰旗', 12632256, 0, 6);
-- Preset record flags: goods flags
insert into G_Cfg_RecordFlag (FlagID, FlagType, FlagName, BGColor, FontColor, OrderPos) values (26, 2, '停产', 16777215, 0, 1);
insert into G_Cfg_RecordFlag (FlagID, FlagType, FlagName, BGColor, FontColor, OrderPos) values (27, 2, '缺货', 16777215, 0, 2);
insert into G_Cfg_RecordFlag (FlagID, FlagType, FlagName, BGColor, FontColor, OrderPos) values (28, 2, '正常', 16777215, 0, 3);
insert into G_Cfg_RecordFlag (FlagID, FlagType, FlagName, BGColor, FontColor, OrderPos) values (29, 2, '特价', 16777215, 0, 4);
insert into G_Cfg_RecordFlag (FlagID, FlagType, FlagName, BGColor, FontColor, OrderPos) values (30, 2, '新品', 16777215, 0, 5);
insert into G_Cfg_RecordFlag (FlagID, FlagType, FlagName, BGColor, FontColor, OrderPos) values (31, 2, '促销', 16777215, 0, 6);
insert into G_Cfg_RecordFlag (FlagID, FlagType, FlagName, BGColor, FontColor, OrderPos) values (32, 2, '赠品', 16777215, 0, 7);
insert into G_Cfg_RecordFlag (FlagID, FlagType, FlagName, BGColor, FontColor, OrderPos) values (33, 2, '待下架', 16777215, 0, 8);
insert into G_Cfg_RecordFlag (FlagID, FlagType, FlagName, BGColor, FontColor, OrderPos) values (110, 2, '已下架', 16777215, 0, 9);

-- Preset custom fields of goods
insert into G_Cfg_DefineField (FieldID, FieldType, FieldCaption, ReservedValue1, ReservedValue2, ReservedValue3, ReservedValue4, ReservedValue5) values (10, 1, '自定义1', '', '', '', '', '');
insert into G_Cfg_DefineField (FieldID, FieldType, FieldCaption, ReservedValue1, ReservedValue2, ReservedValue3, ReservedValue4, ReservedValue5) values (11, 1, '自定义2', '', '', '', '', '');
insert into G_Cfg_DefineField (FieldID, FieldType, FieldCaption, ReservedValue1, ReservedValue2, ReservedValue3, ReservedValue4, ReservedValue5) values (30, 2, '自定价1', '', '', '', '', '');

-- Preset system settings
insert into G_Cfg_Sys (CfgKey, CfgValue, Remark) values ('ScoreStyle', '0', '积分方式');
insert into G_Cfg_Sys (CfgKey, CfgValue, Remark) values ('bScore', '0', '启用积分');
insert into G_Cfg_Sys (CfgKey, CfgValue, Remark) values ('DBVersion', '3.0', '数据库版本');
insert into G_Cfg_Sys (CfgKey, CfgValue, Remark) values ('DefaultTradeType', '零售业务', '默认业务类型');

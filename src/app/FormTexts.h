#pragma once

// The texts of the upgrade window, whichever toolkit draws it: its caption, groups, labels
// and buttons, the task list and the boxes it opens.

namespace zv {

// The program's title, also the title of every box the window opens.
inline constexpr const char* kProgramTitle = "数据升级";
inline constexpr const char* kWindowCaption = "数据升级工具 For Zentrova  2.3（个人版）->3.0（企业版）";

inline constexpr const char* kNotesGroup = "升级必读";
inline constexpr const char* kNotes[] = {
    "*为了提升升级效率，该工具最好在数据库服务器上运行，运行前确保3.0版本正确安装。",
    "*打印模板不能升级，需在3.0版本重新设置！",
    "*数据升级存在一些不确定因素，升级后请不要删除2.3版本的数据！",
};
inline constexpr const char* kSourceGroup = "源数据（2.3版本数据库位置）";
inline constexpr const char* kConnectionGroup = "数据库连接";
inline constexpr const char* kServerLabel = "数据库服务器：";
inline constexpr const char* kLoginLabel = "用户名：";
inline constexpr const char* kPasswordLabel = "密码：";
inline constexpr const char* kDatabaseLabel = "3.0版本数据库：";
inline constexpr const char* kPicturesGroup = "货品图片";
inline constexpr const char* kPicturesFromLabel = "2.3版路径：";
inline constexpr const char* kPicturesFromHint = "2.3个人版安装目录下的pic文件夹";
inline constexpr const char* kPicturesToLabel = "3.0版路径：";
inline constexpr const char* kPicturesToHint = "应用服务器目录下的file文件夹";
inline constexpr const char* kStartButtonCaption = "开始升级";
inline constexpr const char* kCheckButtonCaption = "检查";
inline constexpr const char* kCheckButtonTip = "在一个临时的3.0数据库中试升级，列出会使升级停止的值；不改动任何数据";

// The server list's last entry while the network is searched.
inline constexpr const char* kSearchingServers = "正在查找网络上的SQL Server…";

// The task list: its columns, its tooltip, and a new row's status and elapsed time.
inline constexpr const char* kTaskColumns[] = {"任务", "状态", "耗时"};
inline constexpr const char* kTaskListTip = "双击执行采集";
inline constexpr const char* kTaskWaiting = "等待";
inline constexpr const char* kNoTimeYet = "0";
// The status line before a run has shown anything.
inline constexpr const char* kNoStatusYet = "...";

// After 否 to emptying a 3.0 database that holds rows.
inline constexpr const char* kNotEmptied =
    "没有清空，也没有升级：3.0版本数据库什么都没有改动。\n"
    "下一步：3.0中的数据要保留时，请在“3.0版本数据库”中填另一个数据库的名字再升级；"
    "这些数据是上次没有完成的升级留下的，或者不再需要时，再点“开始升级”并回答“是”。";

// The file picker's one filter, and the buttons of the password box.
inline constexpr const char* kSourceFileFilter = "2.3数据文件 (*.mdb)";
inline constexpr const char* kOkButton = "确定";
inline constexpr const char* kCancelButton = "取消";

}  // namespace zv

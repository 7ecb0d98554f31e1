<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>quorlax::CMainFrame</name>
    <message>
        <location filename="../../src/ui/frame/frame_actions.cpp" line="108"/>
        <source>监视文件夹...</source>
        <translation>Watched folders...</translation>
    </message>
    <message>
        <location filename="../../src/ui/frame/main_frame.cpp" line="327"/>
        <source>不监视的文件夹：</source>
        <translation>Folders not watched: </translation>
    </message>
</context>
<context>
    <name>quorlax::CDlgWatchedFolders</name>
    <message>
        <location filename="../../src/ui/dialogs/dlg_watched_folders.cpp" line="47"/>
        <source>监视文件夹</source>
        <translation>Watched folders</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_watched_folders.cpp" line="49"/>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_watched_folders.cpp" line="49"/>
        <source>预设名称</source>
        <translation>Preset</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_watched_folders.cpp" line="49"/>
        <source>份数</source>
        <translation>Copies</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_watched_folders.cpp" line="49"/>
        <source>颜色表文件</source>
        <translation>Colour table file</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_watched_folders.cpp" line="50"/>
        <source>全断笔号</source>
        <translation>Full-cut pen</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_watched_folders.cpp" line="50"/>
        <source>半断笔号</source>
        <translation>Half-cut pen</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_watched_folders.cpp" line="50"/>
        <source>规划切割顺序</source>
        <translation>Plan cut order</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_watched_folders.cpp" line="51"/>
        <source>自动开始</source>
        <translation>Start automatically</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_watched_folders.cpp" line="49"/>
        <source>选中：该文件夹的页在机器就绪时自动开始（即使未开启自动工作）；未选中：该文件夹的页从不自动开始，等待操作员检查后开始</source>
        <translation>On: the folder's pages start by themselves when the machine is ready, even with automatic work off. Off: the folder's pages never start by themselves; they wait for the operator to check and start them</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_watched_folders.cpp" line="61"/>
        <source>每个文件夹与数据目录遵循同样的规则：文件稳定后才接收，读取后删除，无法读取的文件移到该文件夹的 rejected/ 中。笔号 0 表示使用软件设置中的笔号。</source>
        <translation>Each folder follows the data directory's rules: a file is taken once it has settled and deleted once read, and a file that cannot be read is moved into the folder's rejected/. Pen 0 means the pen of the software settings.</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_watched_folders.cpp" line="68"/>
        <source>添加文件夹...</source>
        <translation>Add folder...</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_watched_folders.cpp" line="69"/>
        <source>删除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_watched_folders.cpp" line="136"/>
        <source>最多 %1 个监视文件夹。</source>
        <translation>At most %1 watched folders.</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_watched_folders.cpp" line="148"/>
        <source>无法写入 %1</source>
        <translation>Cannot write %1</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_watched_folders.cpp" line="155"/>
        <source>选择要监视的文件夹</source>
        <translation>Choose a folder to watch</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>quorlax::CMainFrame</name>
    <message>
        <source>缩放到页面</source>
        <translation>Zoom to page</translation>
    </message>
</context>
<context>
    <name>quorlax::CQuorlaxView</name>
    <message>
        <source>绘图</source>
        <translation>Pen</translation>
    </message>
    <message>
        <source>半刀</source>
        <translation>Half cut</translation>
    </message>
    <message>
        <source>全刀</source>
        <translation>Full cut</translation>
    </message>
</context>
<context>
    <name>quorlax::WorkLogModel</name>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>事件</source>
        <translation>Event</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>页</source>
        <translation>Page</translation>
    </message>
</context>
<context>
    <name>quorlax::CDlgWorkLog</name>
    <message>
        <source>工作日志</source>
        <translation>Work log</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>加工</source>
        <translation>Jobs</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>问题</source>
        <translation>Problems</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>工作日志还不存在：</source>
        <translation>There is no work log yet: </translation>
    </message>
    <message>
        <source>无法打开文件夹：</source>
        <translation>Cannot open the folder: </translation>
    </message>
</context>
</TS>

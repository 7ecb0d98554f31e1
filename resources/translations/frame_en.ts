<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>quorlax::CAboutBox</name>
    <message>
        <source>关于 Quorlax</source>
        <translation>About Quorlax</translation>
    </message>
    <message>
        <source>Quorlax 平板绘图切割机控制程序</source>
        <translation>Quorlax flatbed plotter-cutter controller</translation>
    </message>
    <message>
        <source>版本 %1 (%2)</source>
        <translation>Version %1 (%2)</translation>
    </message>
    <message>
        <source>机器参数说明</source>
        <translation>Machine parameter manual</translation>
    </message>
</context>
<context>
    <name>quorlax::CFileIntake</name>
    <message>
        <source>最近的文件</source>
        <translation>Recent Files</translation>
    </message>
</context>
<context>
    <name>quorlax::CMainFrame</name>
    <message>
        <source>保留的作业...</source>
        <translation>Held jobs...</translation>
    </message>
    <message>
        <source>保留的作业</source>
        <translation>Held jobs</translation>
    </message>
    <message>
        <source>工作日志</source>
        <translation>Work log</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>添加plt文件
添加</source>
        <translation>Add a plt file
Add</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存当前列表到一个plt文件
保存</source>
        <translation>Save the current list to a plt file
Save</translation>
    </message>
    <message>
        <source>设置机器参数</source>
        <translation>Machine parameters</translation>
    </message>
    <message>
        <source>设置机器参数
设置机器参数</source>
        <translation>Set the machine parameters
Machine parameters</translation>
    </message>
    <message>
        <source>适合屏幕</source>
        <translation>Fit to screen</translation>
    </message>
    <message>
        <source>适合屏幕
适合屏幕</source>
        <translation>Fit the display area to the window
Fit to screen</translation>
    </message>
    <message>
        <source>开始工作</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>开始工作
开始工作</source>
        <translation>Start work
Start</translation>
    </message>
    <message>
        <source>暂停工作</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>暂停工作
暂停工作</source>
        <translation>Pause work
Pause</translation>
    </message>
    <message>
        <source>取消任务</source>
        <translation>Cancel job</translation>
    </message>
    <message>
        <source>取消任务
取消任务</source>
        <translation>Cancel the job
Cancel job</translation>
    </message>
    <message>
        <source>隐藏窗口</source>
        <translation>Hide window</translation>
    </message>
    <message>
        <source>隐藏窗口
隐藏窗口</source>
        <translation>Hide the window in the notification area
Hide window</translation>
    </message>
    <message>
        <source>控制面板</source>
        <translation>Control panel</translation>
    </message>
    <message>
        <source>重新连接</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>参数说明(&amp;M)</source>
        <translation>Parameter &amp;Manual</translation>
    </message>
    <message>
        <source>显示设置(&amp;D)</source>
        <translation>&amp;Display Settings</translation>
    </message>
    <message>
        <source>软件设置(&amp;S)</source>
        <translation>&amp;Software Settings</translation>
    </message>
    <message>
        <source>网线</source>
        <translation>Ethernet</translation>
    </message>
    <message>
        <source>打开任务列表...</source>
        <translation>Open Job List...</translation>
    </message>
    <message>
        <source>关于 Quorlax(&amp;A)...</source>
        <translation>&amp;About Quorlax...</translation>
    </message>
    <message>
        <source>关于 Quorlax</source>
        <translation>About Quorlax</translation>
    </message>
    <message>
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>视图(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Previous Page</translation>
    </message>
    <message>
        <source>计划任务提醒</source>
        <translation>Scheduled task reminder</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Next Page</translation>
    </message>
    <message>
        <source>打开调机文件</source>
        <translation>Open Test File</translation>
    </message>
    <message>
        <source>设置(&amp;S)</source>
        <translation>&amp;Settings</translation>
    </message>
    <message>
        <source>连接方式</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>工具栏</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <source>HP-GL(*.plt)</source>
        <translation>HP-GL(*.plt)</translation>
    </message>
    <message>
        <source>All file(*.*)</source>
        <translation>All file(*.*)</translation>
    </message>
    <message>
        <source>所有绘图文件(*.plt *.dxf *.svg *.svgz *.pdf *.ai *.eps *.ps)</source>
        <translation>All drawings(*.plt *.dxf *.svg *.svgz *.pdf *.ai *.eps *.ps)</translation>
    </message>
</context>
<context>
    <name>quorlax::CMyListView</name>
    <message>
        <source>修改份数</source>
        <translation>Change Copies</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>移至最前</source>
        <translation>Move to Front</translation>
    </message>
</context>
</TS>
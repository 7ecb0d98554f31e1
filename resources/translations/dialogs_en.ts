<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>FieldCheck</name>
    <message>
        <source>请输入一个整数。</source>
        <translation>Please enter an integer.</translation>
    </message>
    <message>
        <source>请输入一个正整数。</source>
        <translation>Please enter a positive integer.</translation>
    </message>
    <message>
        <source>请输入一个数字。</source>
        <translation>Please enter a number.</translation>
    </message>
    <message>
        <source>请输入一个 %1 至 %2 之间的整数。</source>
        <translation>Please enter an integer between %1 and %2.</translation>
    </message>
</context>
<context>
    <name>OkCancelRow</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>quorlax::CDlgGetInput</name>
    <message>
        <source>输入</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>字符串</source>
        <translation>String</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>quorlax::CDlgSetClr</name>
    <message>
        <source>显示设置</source>
        <translation>Display Settings</translation>
    </message>
    <message>
        <source>颜色设置</source>
        <translation>Colours</translation>
    </message>
    <message>
        <source>背景：</source>
        <translation>Background:</translation>
    </message>
    <message>
        <source>边框：</source>
        <translation>Frame:</translation>
    </message>
    <message>
        <source>全刀：</source>
        <translation>Full cut:</translation>
    </message>
    <message>
        <source>半刀：</source>
        <translation>Half cut:</translation>
    </message>
    <message>
        <source>笔：</source>
        <translation>Pen:</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Restore Defaults</translation>
    </message>
    <message>
        <source>相关选项</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>显示切割起点和方向</source>
        <translation>Show cut start points and directions</translation>
    </message>
    <message>
        <source>显示切割顺序</source>
        <translation>Show cutting order</translation>
    </message>
    <message>
        <source>显示区大小</source>
        <translation>Display Area Size</translation>
    </message>
    <message>
        <source>X向(mm):</source>
        <translation>X (mm):</translation>
    </message>
    <message>
        <source>Y向(mm):</source>
        <translation>Y (mm):</translation>
    </message>
</context>
<context>
    <name>quorlax::CDlgSetDir</name>
    <message>
        <source>软件设置</source>
        <translation>Software Settings</translation>
    </message>
    <message>
        <source>自动忽略左侧空白(图形平移到左边)</source>
        <translation>Ignore blank space on the left (move the drawing to the left)</translation>
    </message>
    <message>
        <source>自动忽略下边空白(图形平移到下边)</source>
        <translation>Ignore blank space at the bottom (move the drawing down)</translation>
    </message>
    <message>
        <source>读取绘图文件时自动识别外轮廓</source>
        <translation>Detect outer outlines when reading plot files</translation>
    </message>
    <message>
        <source>手动打开绘图文件后自动删除</source>
        <translation>Delete plot files after opening them by hand</translation>
    </message>
    <message>
        <source>自动工作时第一页也要按面板上的&quot;确定&quot;按钮</source>
        <translation>In automatic work, the first page also waits for &quot;OK&quot; on the machine panel</translation>
    </message>
    <message>
        <source>绘图设置</source>
        <translation>Plot Settings</translation>
    </message>
    <message>
        <source>PLT文件单位（公制请填1000，英制请填1016）</source>
        <translation>PLT file unit (metric: 1000, imperial: 1016)</translation>
    </message>
    <message>
        <source>PLT文件分段长度(0~3000mm)(小于100mm不分段)</source>
        <translation>PLT file page length (0~3000 mm) (below 100 mm: no splitting)</translation>
    </message>
    <message>
        <source>全刀笔号(0~9)</source>
        <translation>Full-cut pen number (0~9)</translation>
    </message>
    <message>
        <source>半刀笔号(0~9)</source>
        <translation>Half-cut pen number (0~9)</translation>
    </message>
    <message>
        <source>plt文件笔号分析</source>
        <translation>Analyse PLT pen numbers</translation>
    </message>
    <message>
        <source>(注:半刀，全刀之外的笔号全部识别为笔)</source>
        <translation>(Note: all pen numbers other than half cut and full cut are taken as pen)</translation>
    </message>
    <message>
        <source>其它</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>PLT文件保存X向缩放比例(100~10000 千分数)</source>
        <translation>PLT export scale X (100~10000 per mille)</translation>
    </message>
    <message>
        <source>PLT文件保存Y向缩放比例(100~10000 千分数)</source>
        <translation>PLT export scale Y (100~10000 per mille)</translation>
    </message>
</context>
</TS>

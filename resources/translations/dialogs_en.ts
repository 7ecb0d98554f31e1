<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>FieldCheck</name>
    <message>
        <location filename="../../src/ui/dialogs/field_check.cpp" line="15"/>
        <source>请输入一个整数。</source>
        <translation>Please enter an integer.</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/field_check.cpp" line="17"/>
        <source>请输入一个正整数。</source>
        <translation>Please enter a positive integer.</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/field_check.cpp" line="19"/>
        <source>请输入一个数字。</source>
        <translation>Please enter a number.</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/field_check.cpp" line="21"/>
        <source>请输入一个 %1 至 %2 之间的整数。</source>
        <translation>Please enter an integer between %1 and %2.</translation>
    </message>
</context>
<context>
    <name>OkCancelRow</name>
    <message>
        <location filename="../../src/ui/dialogs/ok_cancel_row.cpp" line="14"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/ok_cancel_row.cpp" line="15"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>quorlax::CDlgColourPens</name>
    <message>
        <location filename="../../src/ui/dialogs/dlg_colour_pens.cpp" line="20"/>
        <source>SVG颜色与笔号</source>
        <translation>SVG colours and pens</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_colour_pens.cpp" line="30"/>
        <source>其它颜色的笔号(0~255)</source>
        <translation>Pen of any other colour (0~255)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_colour_pens.cpp" line="33"/>
        <source>每行一个颜色：RRGGBB=笔号（如 FF0000=4）</source>
        <translation>One colour per line: RRGGBB=pen (e.g. FF0000=4)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_colour_pens.cpp" line="44"/>
        <source>第 %1 行无法识别，请写成 RRGGBB=笔号（笔号 0~255）。</source>
        <translation>Line %1 cannot be read: write RRGGBB=pen (pen 0~255).</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_colour_pens.cpp" line="57"/>
        <source>无法保存颜色笔号表。</source>
        <translation>Cannot save the colour table.</translation>
    </message>
</context>
<context>
    <name>quorlax::CDlgGetInput</name>
    <message>
        <location filename="../../src/ui/dialogs/dlg_get_input.cpp" line="16"/>
        <source>输入</source>
        <translation>Input</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_get_input.cpp" line="18"/>
        <source>字符串</source>
        <translation>String</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_get_input.cpp" line="24"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>quorlax::CDlgSetClr</name>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_clr.cpp" line="45"/>
        <source>显示设置</source>
        <translation>Display Settings</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_clr.cpp" line="50"/>
        <source>颜色设置</source>
        <translation>Colours</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_clr.cpp" line="52"/>
        <source>背景：</source>
        <translation>Background:</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_clr.cpp" line="53"/>
        <source>边框：</source>
        <translation>Frame:</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_clr.cpp" line="54"/>
        <source>全刀：</source>
        <translation>Full cut:</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_clr.cpp" line="55"/>
        <source>半刀：</source>
        <translation>Half cut:</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_clr.cpp" line="56"/>
        <source>笔：</source>
        <translation>Pen:</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_clr.cpp" line="57"/>
        <source>恢复默认</source>
        <translation>Restore Defaults</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_clr.cpp" line="63"/>
        <source>相关选项</source>
        <translation>Options</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_clr.cpp" line="65"/>
        <source>显示切割起点和方向</source>
        <translation>Show cut start points and directions</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_clr.cpp" line="68"/>
        <source>显示切割顺序</source>
        <translation>Show cutting order</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_clr.cpp" line="74"/>
        <source>显示区大小</source>
        <translation>Display Area Size</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_clr.cpp" line="76"/>
        <source>X向(mm):</source>
        <translation>X (mm):</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_clr.cpp" line="77"/>
        <source>Y向(mm):</source>
        <translation>Y (mm):</translation>
    </message>
</context>
<context>
    <name>quorlax::CDlgSetDir</name>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_dir.cpp" line="42"/>
        <source>软件设置</source>
        <translation>Software Settings</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_dir.cpp" line="53"/>
        <source>自动忽略左侧空白(图形平移到左边)</source>
        <translation>Ignore blank space on the left (move the drawing to the left)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_dir.cpp" line="55"/>
        <source>自动忽略下边空白(图形平移到下边)</source>
        <translation>Ignore blank space at the bottom (move the drawing down)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_dir.cpp" line="57"/>
        <source>读取绘图文件时自动识别外轮廓</source>
        <translation>Detect outer outlines when reading plot files</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_dir.cpp" line="58"/>
        <source>手动打开绘图文件后自动删除</source>
        <translation>Delete plot files after opening them by hand</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_dir.cpp" line="59"/>
        <source>自动工作时第一页也要按面板上的&quot;确定&quot;按钮</source>
        <translation>In automatic work, the first page also waits for &quot;OK&quot; on the machine panel</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_dir.cpp" line="77"/>
        <source>绘图设置</source>
        <translation>Plot Settings</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_dir.cpp" line="79"/>
        <source>PLT文件单位（公制请填1000，英制请填1016）</source>
        <translation>PLT file unit (metric: 1000, imperial: 1016)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_dir.cpp" line="80"/>
        <source>PLT文件分段长度(0~3000mm)(小于100mm不分段)</source>
        <translation>PLT file page length (0~3000 mm) (below 100 mm: no splitting)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_dir.cpp" line="81"/>
        <source>全刀笔号(0~9)</source>
        <translation>Full-cut pen number (0~9)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_dir.cpp" line="82"/>
        <source>半刀笔号(0~9)</source>
        <translation>Half-cut pen number (0~9)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_dir.cpp" line="83"/>
        <source>plt文件笔号分析</source>
        <translation>Analyse PLT pen numbers</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_dir.cpp" line="88"/>
        <source>SVG颜色笔号表</source>
        <translation>SVG colour pens</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_dir.cpp" line="93"/>
        <source>(注:半刀，全刀之外的笔号全部识别为笔)</source>
        <translation>(Note: all pen numbers other than half cut and full cut are taken as pen)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_dir.cpp" line="103"/>
        <source>其它</source>
        <translation>Other</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_dir.cpp" line="105"/>
        <source>PLT文件保存X向缩放比例(100~10000 千分数)</source>
        <translation>PLT export scale X (100~10000 per mille)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_set_dir.cpp" line="106"/>
        <source>PLT文件保存Y向缩放比例(100~10000 千分数)</source>
        <translation>PLT export scale Y (100~10000 per mille)</translation>
    </message>
</context>
</TS>

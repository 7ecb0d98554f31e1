<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>quorlax::CMainFrame</name>
    <message>
        <source>版面(&amp;O)</source>
        <translation>Layout(&amp;O)</translation>
    </message>
    <message>
        <source>阵列复制...</source>
        <translation>Step and repeat...</translation>
    </message>
    <message>
        <source>分块...</source>
        <translation>Split into panels...</translation>
    </message>
    <message>
        <source>拆分任务...</source>
        <translation>Split into jobs...</translation>
    </message>
    <message>
        <source>分成 %1 块(%2 × %3)</source>
        <translation>Split into %1 panels (%2 x %3)</translation>
    </message>
    <message>
        <source>分成 %1 个任务</source>
        <translation>Split into %1 jobs</translation>
    </message>
    <message>
        <source>每张 %1 份, 共 %2 张</source>
        <translation>%1 copies a sheet, %2 sheets</translation>
    </message>
    <message>
        <source>正在加工的页面不能替换</source>
        <translation>The page being worked cannot be replaced</translation>
    </message>
</context>
<context>
    <name>quorlax::CDlgLayout</name>
    <message>
        <source>分块</source>
        <translation>Split into panels</translation>
    </message>
    <message>
        <source>块宽 X(毫米)</source>
        <translation>Panel width X (mm)</translation>
    </message>
    <message>
        <source>块长 Y(毫米)</source>
        <translation>Panel length Y (mm)</translation>
    </message>
    <message>
        <source>重叠(毫米)</source>
        <translation>Overlap (mm)</translation>
    </message>
    <message>
        <source>加对位标记</source>
        <translation>Add alignment marks</translation>
    </message>
    <message>
        <source>阵列复制</source>
        <translation>Step and repeat</translation>
    </message>
    <message>
        <source>材料宽 X(毫米)</source>
        <translation>Sheet width X (mm)</translation>
    </message>
    <message>
        <source>材料长 Y(毫米)</source>
        <translation>Sheet length Y (mm)</translation>
    </message>
    <message>
        <source>间距(毫米)</source>
        <translation>Gap (mm)</translation>
    </message>
    <message>
        <source>份数</source>
        <translation>Copies</translation>
    </message>
    <message>
        <source>排列</source>
        <translation>Arrangement</translation>
    </message>
    <message>
        <source>网格</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>排版(按形状)</source>
        <translation>Nested (by shape)</translation>
    </message>
</context>
<context>
    <name>quorlax::CQuorlaxView</name>
    <message>
        <source>材料 %1 × %2 毫米</source>
        <translation>Sheet %1 × %2 mm</translation>
    </message>
    <message>
        <source>长条, 宽 %1 毫米</source>
        <translation>Strip %1 mm wide</translation>
    </message>
    <message>
        <source>用长 %1 毫米   利用率 %2%</source>
        <translation>Used length %1 mm   density %2%</translation>
    </message>
</context>
</TS>

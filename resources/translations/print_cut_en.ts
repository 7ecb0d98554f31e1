<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>quorlax::CMainFrame</name>
    <message>
        <source>打印裁切(&amp;P)</source>
        <translation>Print and cut(&amp;P)</translation>
    </message>
    <message>
        <source>轮廓切割线...</source>
        <translation>Contour cut lines...</translation>
    </message>
    <message>
        <source>排废框和排废线...</source>
        <translation>Weeding frame and lines...</translation>
    </message>
    <message>
        <source>连接点...</source>
        <translation>Bridges...</translation>
    </message>
    <message>
        <source>对齐到标记...</source>
        <translation>Align to marks...</translation>
    </message>
    <message>
        <source>清除对齐</source>
        <translation>Clear alignment</translation>
    </message>
</context>
<context>
    <name>quorlax::CDlgPrintCut</name>
    <message>
        <source>轮廓切割线</source>
        <translation>Contour cut lines</translation>
    </message>
    <message>
        <source>偏移(毫米)</source>
        <translation>Offset (mm)</translation>
    </message>
    <message>
        <source>圆角</source>
        <translation>Round</translation>
    </message>
    <message>
        <source>尖角</source>
        <translation>Mitred</translation>
    </message>
    <message>
        <source>拐角</source>
        <translation>Corners</translation>
    </message>
    <message>
        <source>半刀(半切)</source>
        <translation>Half cut (kiss cut)</translation>
    </message>
    <message>
        <source>全刀(切穿)</source>
        <translation>Full cut (through cut)</translation>
    </message>
    <message>
        <source>刀具</source>
        <translation>Tool</translation>
    </message>
    <message>
        <source>排废框</source>
        <translation>Weeding</translation>
    </message>
    <message>
        <source>边距(毫米)</source>
        <translation>Margin (mm)</translation>
    </message>
    <message>
        <source>加排废线</source>
        <translation>Add weeding lines</translation>
    </message>
    <message>
        <source>连接点</source>
        <translation>Bridges</translation>
    </message>
    <message>
        <source>连接点长度(毫米)</source>
        <translation>Bridge length (mm)</translation>
    </message>
    <message>
        <source>间距(毫米)</source>
        <translation>Spacing (mm)</translation>
    </message>
    <message>
        <source>按间距</source>
        <translation>By spacing</translation>
    </message>
    <message>
        <source>每条曲线的个数</source>
        <translation>Per curve</translation>
    </message>
</context>
<context>
    <name>quorlax::CDlgAlignMarks</name>
    <message>
        <source>对齐到标记</source>
        <translation>Align to marks</translation>
    </message>
    <message>
        <source>用方向键或控制面板的点动按钮把笔移到打印的标记中心，然后按“确认标记”（回车）。</source>
        <translation>Move the pen onto the centre of the printed mark with the arrow keys or the control panel's jog buttons, then press "Confirm mark" (Enter).</translation>
    </message>
    <message>
        <source>确认标记(&amp;C)</source>
        <translation>&amp;Confirm mark</translation>
    </message>
    <message>
        <source>上一个(&amp;B)</source>
        <translation>&amp;Back</translation>
    </message>
    <message>
        <source>接受对齐(&amp;A)</source>
        <translation>&amp;Accept alignment</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>标记 %1：残差 %2 mm</source>
        <translation>Mark %1: residual %2 mm</translation>
    </message>
    <message>
        <source>旋转 %1°，缩放 %2%，最大残差 %3 mm。</source>
        <translation>Rotation %1°, scale %2%, largest residual %3 mm.</translation>
    </message>
    <message>
        <source>拟合被拒绝：%1</source>
        <translation>Fit refused: %1</translation>
    </message>
    <message>
        <source>读不到机头位置，请检查机器连接。</source>
        <translation>The head position cannot be read; check the machine's connection.</translation>
    </message>
    <message>
        <source>机器正在加工：加工结束后再确认标记。</source>
        <translation>The machine is working a job: confirm the marks once it has ended.</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>quorlax::CDlgMacPara</name>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="52"/>
        <source>机器设置</source>
        <translation>Machine Settings</translation>
    </message>
    <message>
        <source>选择绘图文件目录</source>
        <translation>Select plt dir</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="56"/>
        <source>基本参数</source>
        <translation>Basic Parameters</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="59"/>
        <source>全刀位置X(-2000~2000)(*0.1mm)：</source>
        <translation>Full-cut knife X (-2000~2000)(*0.1mm):</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="59"/>
        <source>全刀位置Y(-2000~2000)(*0.1mm)：</source>
        <translation>Full-cut knife Y (-2000~2000)(*0.1mm):</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="60"/>
        <source>半刀位置X(-2000~2000)(*0.1mm)：</source>
        <translation>Half-cut knife X (-2000~2000)(*0.1mm):</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="60"/>
        <source>半刀位置Y(-2000~2000)(*0.1mm)：</source>
        <translation>Half-cut knife Y (-2000~2000)(*0.1mm):</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="61"/>
        <source>Y向边距调整(0~100mm)：</source>
        <translation>Y margin adjustment (0~100mm):</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="61"/>
        <source>转角补偿(0~100)：</source>
        <translation>Corner compensation (0~100):</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="62"/>
        <source>垂直度校正(50~150)(100)：</source>
        <translation>Perpendicularity correction (50~150)(100):</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="62"/>
        <source>机器X向实际长度(200~8000mm)</source>
        <translation>Machine X length (200~8000mm)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="63"/>
        <source>机器Y向实际长度(200~5000mm)</source>
        <translation>Machine Y length (200~5000mm)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="65"/>
        <source>X向1米实际输出(*0.1mm)：</source>
        <translation>X actual output per 1 m (*0.1mm):</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="65"/>
        <source>Y向1米实际输出(*0.1mm)：</source>
        <translation>Y actual output per 1 m (*0.1mm):</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="66"/>
        <source>笔压(10~100)：</source>
        <translation>Pen pressure (10~100):</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="66"/>
        <source>全刀刀压(10~100)：</source>
        <translation>Full-cut pressure (10~100):</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="67"/>
        <source>半刀刀压(10~100)：</source>
        <translation>Half-cut pressure (10~100):</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="67"/>
        <source>裁纸起点Y值(mm)：</source>
        <translation>Paper cut start Y (mm):</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="68"/>
        <source>裁纸终点Y值(mm)：</source>
        <translation>Paper cut end Y (mm):</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="86"/>
        <source>工作完成后，机头停止位置：</source>
        <translation>Head stop position after work:</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="90"/>
        <source>坐标：</source>
        <translation>Coordinate:</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="100"/>
        <source>其他参数</source>
        <translation>Other Parameters</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="102"/>
        <source>X轴每mm的脉冲数</source>
        <translation>X pulses per mm</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="103"/>
        <source>Y轴每mm的脉冲数</source>
        <translation>Y pulses per mm</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="104"/>
        <source>数据分段长度(20~250)</source>
        <translation>Data split length (20~250)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="105"/>
        <source>液晶面板语言(0-中文,1-英文)</source>
        <translation>Panel language (0-Chinese, 1-English)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="106"/>
        <source>绘图速度(1~5)</source>
        <translation>Plot speed (1~5)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="107"/>
        <source>全刀切割速度(1~5)</source>
        <translation>Full-cut speed (1~5)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="108"/>
        <source>半刀切割速度(1~5)</source>
        <translation>Half-cut speed (1~5)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="109"/>
        <source>空程速度(1~5)</source>
        <translation>Move speed (1~5)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="110"/>
        <source>曲线速度(5~50，默认8)</source>
        <translation>Curve speed (5~50, default 8)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="133"/>
        <source>机器仪IP(重启生效)</source>
        <translation>Machine IP (after restart)</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="144"/>
        <source>自动绘图</source>
        <translation>Automatic Plotting</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="146"/>
        <source>数据目录下有文件时自动工作</source>
        <translation>Work automatically when the data directory holds files</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="148"/>
        <source>数据目录</source>
        <translation>Data Directory</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="161"/>
        <source>保存参数到文件</source>
        <translation>Save To File</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="177"/>
        <source>正在写入机器参数…</source>
        <translation>Writing the machine parameters…</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="163"/>
        <source>从文件中恢复参数</source>
        <translation>Restore From File</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="165"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="167"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="331"/>
        <location filename="../../src/ui/dialogs/dlg_mac_para.cpp" line="335"/>
        <source>喷切参数文件(*.v6scp)</source>
        <translation>Parameter files (*.v6scp)</translation>
    </message>
</context>
<context>
    <name>quorlax::CMyDlgBar</name>
    <message>
        <location filename="../../src/ui/dialogs/my_dlg_bar.cpp" line="50"/>
        <source>机器状态</source>
        <translation>Machine State</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/my_dlg_bar.cpp" line="52"/>
        <source>未连接</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/my_dlg_bar.cpp" line="53"/>
        <source>位置:</source>
        <translation>Position:</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/my_dlg_bar.cpp" line="60"/>
        <source>控制</source>
        <translation>Control</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/my_dlg_bar.cpp" line="66"/>
        <source>开始工作</source>
        <translation>Start Work</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/my_dlg_bar.cpp" line="67"/>
        <source>暂停工作</source>
        <translation>Pause Work</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/my_dlg_bar.cpp" line="68"/>
        <source>取消任务</source>
        <translation>Cancel Job</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/my_dlg_bar.cpp" line="77"/>
        <source>设起点</source>
        <translation>Set Start</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/my_dlg_bar.cpp" line="78"/>
        <source>回原点</source>
        <translation>Go Origin</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/my_dlg_bar.cpp" line="86"/>
        <source>落笔</source>
        <translation>Pen Down</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/my_dlg_bar.cpp" line="86"/>
        <source>全刀</source>
        <translation>Full Cut</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/my_dlg_bar.cpp" line="86"/>
        <source>半刀</source>
        <translation>Half Cut</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/my_dlg_bar.cpp" line="86"/>
        <source>气泵</source>
        <translation>Air Pump</translation>
    </message>
    <message>
        <location filename="../../src/ui/dialogs/my_dlg_bar.cpp" line="96"/>
        <source>机头</source>
        <translation>Head</translation>
    </message>
</context>
</TS>

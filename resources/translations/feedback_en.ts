<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>quorlax::CJobFeedback</name>
    <message>
        <location filename="../../src/ui/frame/job_feedback.cpp" line="35"/>
        <source>显示机头位置</source>
        <translation>Show the head position</translation>
    </message>
    <message>
        <location filename="../../src/ui/frame/job_feedback.cpp" line="49"/>
        <source>显示窗口</source>
        <translation>Show window</translation>
    </message>
</context>
</TS>

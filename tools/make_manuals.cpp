// Typesets the parameter manuals: each argument pair is a Markdown source and the PDF to write.
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextStream>

#include <cstdio>

namespace {

bool Typeset(const QString& source, const QString& target) {
    // Text mode turns CRLF line ends into a bare newline, so the title search below works for
    // both.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(source));
        return false;
    }
    const QString markdown = QString::fromUtf8(in.readAll());
    QPdfWriter pdf(target);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
    pdf.setResolution(300);
    pdf.setCreator(QStringLiteral("Quorlax"));
    const qsizetype firstLine = markdown.indexOf(QLatin1Char('\n'));
    // The first line becomes the title: "# Axis setup" gives "Axis setup". Each '#' in the line is
    // removed, not just the leading ones. Without a newline firstLine is -1, and left() then
    // returns the whole text.
    pdf.setTitle(markdown.left(firstLine).remove(QLatin1Char('#')).trimmed());

    QTextDocument doc;
    QFont font(QStringList{QStringLiteral("Noto Sans CJK SC"),
                           QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(10.5);
    doc.setDefaultFont(font);
    doc.setDefaultStyleSheet(
        QStringLiteral("table { border-collapse: collapse; }"
                       "th, td { padding: 3px; }"));
    doc.setMarkdown(markdown);
    doc.print(&pdf);
    // print() returns no status, so success is judged by whether the target exists.
    return QFile::exists(target);
}

}  // namespace

int main(int argc, char* argv[]) {
    // Must exist before Typeset runs, since Qt's font handling depends on it.
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    // The first argument is the program name, so the rest must form at least one complete pair.
    if (args.size() < 3 || (args.size() - 1) % 2 != 0) {
        std::fprintf(stderr, "usage: quorlax-make-manuals SOURCE.md TARGET.pdf ...\n");
        return 2;
    }
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (!Typeset(args.at(i), args.at(i + 1))) {
            // The first failure ends the run: PDFs already written stay, and later pairs are not
            // attempted.
            return 1;
        }
    }
    return 0;
}

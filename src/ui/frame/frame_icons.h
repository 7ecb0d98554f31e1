#pragma once

#include <QIcon>

namespace quorlax {

// Size of the toolbar's button images.
inline constexpr int kToolbarIconWidth = 38;
inline constexpr int kToolbarIconHeight = 42;

// One of the project's icons (":/icons/<name>.svg"), drawn sharp at the toolbar size.
QIcon FrameIcon(const QString& name);
// The application icon at the usual sizes.
QIcon ApplicationIcon();

}  // namespace quorlax

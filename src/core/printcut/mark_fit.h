#pragma once

#include <string>
#include <vector>

#include "core/model/affine.h"

namespace quorlax {

// Alignment of a drawing to a printed sheet lying on the table: for each registration mark, where
// the drawing has it and where the operator found it on the sheet with the head (both in mm, in
// the table's frame). The fit gives the map from drawing to sheet that the cut is sent through.

using MarkPoint = Vec2;

struct MarkPair {
    MarkPoint drawn;
    MarkPoint measured;
};

enum class MarkFitModel {
    Rigid,       // offset and rotation: 2 marks or more
    Similarity,  // offset, rotation and one scale: 3 marks or more
    Affine,      // offset, rotation, two scales and shear: 4 marks or more
};

// x' = a*x + c*y + e, y' = b*x + d*y + f.
using MarkMap = Affine;

struct MarkFitLimits {
    // A fit is refused when a mark lies farther than this from where the map puts it.
    double maxResidualMm = 0.5;
    // ...or when the sheet would be stretched or shrunk by more than this fraction (paper and
    // film move by tenths of a percent; a larger figure is a mark picked at the wrong place).
    double maxScaleChange = 0.02;
    // Marks closer together than this cannot fix a rotation.
    double minSpanMm = 20.0;
};

struct MarkFit {
    bool accepted = false;
    // Why the fit was refused, in the display language; empty when accepted.
    std::string refusal;
    MarkFitModel model = MarkFitModel::Rigid;
    MarkMap map;
    // Per mark, in the order given: distance in mm between the measured point and the drawn point
    // sent through the map.
    std::vector<double> residualsMm;
    double maxResidualMm = 0.0;
    double rotationDegrees = 0.0;
    // The map's mean scale (1 for a rigid fit) minus one.
    double scaleChange = 0.0;
};

// The model the number of marks allows: 2 marks rigid, 3 similarity, 4 or more affine. With 3
// marks an affine map passes through every mark exactly, so it would leave nothing to check a pick
// against; the similarity map keeps two degrees of freedom for that.
MarkFitModel DefaultMarkFitModel(size_t marks);

// Least-squares fit of the model to the pairs. Refused (with the reason) for fewer marks than the
// model needs, marks too close together or in a line where the model needs a plane, a residual
// above the limit, or a scale change above the limit.
MarkFit FitMarks(const std::vector<MarkPair>& pairs, MarkFitModel model,
                 const MarkFitLimits& limits = {});

}  // namespace quorlax

#pragma once

#include <vector>

#include "core/job/job_settings.h"
#include "core/job/node.h"

namespace quorlax {

// The conditioning steps of a point list, in the order ConditionNodes runs them. Each works in
// place on the list it is given; the steps that depend on machine parameters or settings read
// them from the JobSettings they are handed. Steps that insert or remove nodes rebuild the list in
// one pass, so every step stays linear in the number of nodes.

// dx, dy, angle and turn of every node.
void ComputeAngles(std::vector<Node>& nodes);
// Knife overcut at cut starts, cut ends and corners of 60 to 120 degrees.
void CompensateCorners(std::vector<Node>& nodes, const JobSettings& settings);
// len and steps of every node.
void ComputeLengths(std::vector<Node>& nodes, const JobSettings& settings);
// Drops dense inner points of cut and long pen runs.
void ThinPoints(std::vector<Node>& nodes);
// cornerClass: 0 straight, 1 gentle curve, 2 sharp corner.
void ClassifyCorners(std::vector<Node>& nodes);
// speed code by type and corner class.
void AssignSpeeds(std::vector<Node>& nodes, const JobSettings& settings);
// Lowers isolated speed peaks of short segments.
void SmoothSpeeds(std::vector<Node>& nodes);
// segments: len in data split lengths, at least 1. A split length of 0 or less counts every
// node as one segment.
void ComputeSegments(std::vector<Node>& nodes, const JobSettings& settings);
// lookAhead: data segments of nearly straight same-tool path ahead of each node.
void ComputeLookAhead(std::vector<Node>& nodes);
// Lowers isolated look-ahead peaks of short segments.
void SmoothLookAhead(std::vector<Node>& nodes);

// Runs every step above in the machine's fixed order (overcut only when SharpAngleCompensite
// is above 0, thinning four times).
void ConditionNodes(std::vector<Node>& nodes, const JobSettings& settings);

}  // namespace quorlax

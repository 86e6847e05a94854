#pragma once

namespace tesmarin {

struct StoredPlan;

// An example plan with every printed field set: the circled choices on their
// first entries, every box ticked, every text filled with a value that fits
// its place on the sheets. count goes to COUNT (1 = first plan).
StoredPlan samplePlan(int count);

} // namespace tesmarin

#pragma once

// The key checks of receipt files live with the patient import, which both
// imports build on.
#include "patients/ReceiptKeyCheck.h"

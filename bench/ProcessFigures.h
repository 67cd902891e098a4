#pragma once

//! Resident memory now, as the process holds it: what a person's app keeps includes the freed
//! heap pages it has not returned.
double residentMiB();
//! Returns freed heap pages to the system, for a figure that should leave out what earlier work
//! freed.
void returnFreedPages();
//! Starts the process's resident high-water mark afresh from what is resident now; false where
//! the system does not allow it.
bool restartPeakResident();
//! The process's highest resident memory since it started or since `restartPeakResident`.
double peakResidentMiB();
//! The calling thread's processor time so far.
double threadMilliseconds();

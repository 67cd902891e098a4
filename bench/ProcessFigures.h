#pragma once

//! Resident memory now, after returning freed heap pages to the system.
double residentMiB();
//! Starts the process's resident high-water mark afresh from what is resident now; false where
//! the system does not allow it.
bool restartPeakResident();
//! The process's highest resident memory since it started or since `restartPeakResident`.
double peakResidentMiB();
//! The calling thread's processor time so far.
double threadMilliseconds();

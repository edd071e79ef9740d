// The plug-in module itself: everything comes from the static libraries; this file only gives
// the module a translation unit of its own.

// Keeps the engine library non-empty while its first sources are written.
namespace torvix::details { int engineLibraryVersion() { return 1; } }

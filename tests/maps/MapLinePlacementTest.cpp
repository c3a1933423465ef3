int runMapLinePlacementTests(int, char **) { return 0; }

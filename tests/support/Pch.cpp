// Holds the precompiled Qt headers that every test reuses.

# The tolvarsh executable.

// Engine control: checks, engine process, gRPC client and feature modules.

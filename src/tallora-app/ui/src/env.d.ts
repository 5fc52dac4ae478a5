/** The build record's `id`, fixed when the pages are built. */
declare const __TALLORA_BUILD_ID__: string;

/** The native side's page transport, defined before any page script runs (absent in a plain browser). */
interface TalloraTransport {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<() => Promise<void>>;
}

interface Window {
  readonly __TALLORA__?: TalloraTransport;
}

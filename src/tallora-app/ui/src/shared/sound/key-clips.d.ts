declare module 'virtual:key-clips' {
  /** The served path of each key-click clip, by its name ("pocket-key-1"). */
  const paths: Readonly<Record<string, string>>;
  export default paths;
}

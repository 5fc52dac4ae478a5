// `pageTest`: Vitest's `test` with a `launch` fixture. Every application a test launches is
// quit and every home it made is removed when the test ends, passed, failed or timed out; a
// failure prints what the driver and the application wrote last.
import { test } from 'vitest';
import { App, type LaunchOptions } from './app';
import { Home, type HomeSeed } from './home';

export interface PageFixtures {
  /** Starts the application (see LaunchOptions); it ends with the test. */
  launch: (options?: LaunchOptions) => Promise<App>;
  /** A seeded home to start the application in, possibly more than once; removed with the test. */
  makeHome: (seed?: HomeSeed) => Home;
}

interface Owned {
  apps: App[];
  homes: Home[];
}

export const pageTest = test.extend<PageFixtures & { owned: Owned }>({
  owned: async ({ onTestFailed }, use) => {
    const owned: Owned = { apps: [], homes: [] };
    onTestFailed(() => {
      for (const app of owned.apps) {
        const log = app.log();
        if (log) console.error(`--- what the application wrote (home ${app.home.path}) ---\n${log}`);
      }
    });
    await use(owned);
    const failures: unknown[] = [];
    for (const app of owned.apps) await app.quit().catch((error: unknown) => failures.push(error));
    for (const home of owned.homes) home.remove();
    if (failures.length > 0) throw new AggregateError(failures, 'the application did not end');
  },
  launch: async ({ owned, signal }, use) => {
    await use(async (options = {}) => {
      const home = options.home ?? new Home(options.seed);
      if (options.home === undefined) owned.homes.push(home);
      const app = await App.launch({ signal, ...options, home });
      owned.apps.push(app);
      return app;
    });
  },
  makeHome: async ({ owned }, use) => {
    await use((seed) => {
      const home = new Home(seed);
      owned.homes.push(home);
      return home;
    });
  },
});

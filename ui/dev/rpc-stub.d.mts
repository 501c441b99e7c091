import type { Connect } from 'vite';

export function rpcStubMiddleware(): Connect.NextHandleFunction;
